/*
 * Serves the console page over local HTTP with libsoup and links browser tabs to the host's
 * command handler. A request first passes screen on its headers; unless that sets an answer,
 * handle picks the command, event-stream, token, cookie or file answer by path and query. Commands
 * come in by POST, while replies and broadcast scripts go out through the mailbox onto the tab's
 * event stream. The callbacks share one Impl through raw pointers, so the destructor stops the
 * timer and the server before Impl goes.
 */
#include "host/shell/bridge/browser_bridge.hpp"

#include <chrono>
#include <optional>
#include <set>

#include <libsoup/soup.h>

#include "host/shell/bridge/bridge_guard.hpp"
#include "host/shell/bridge/bridge_page.hpp"
#include "host/shell/bridge/script_mailbox.hpp"
#include "host/shell/gtk/glib_owner.hpp"
#include "host/shell/gtk/webkit_version.hpp"
#include "host/shell/page_core.hpp"

namespace tovanel::shell {
namespace {

// Comments on idle streams let the server notice tabs that went away.
constexpr guint kHeartbeatSeconds = 15;

// A missing query, a missing name and an empty value all give "", so callers cannot tell them
// apart.
std::string query_value(GHashTable* query, const char* name) {
  if (query == nullptr) {
    return {};
  }
  const auto* value = static_cast<const char*>(g_hash_table_lookup(query, name));
  return value != nullptr ? value : "";
}

// The text is copied into the message, so the caller's buffer may go as soon as this returns.
void respond_text(SoupServerMessage* msg, guint status, std::string_view text) {
  soup_server_message_set_status(msg, status, nullptr);
  soup_server_message_set_response(msg, "text/plain; charset=utf-8", SOUP_MEMORY_COPY, text.data(),
                                   text.size());
}

// Answers on the connection itself and closes it: libsoup would otherwise read
// the whole body that follows before it sends any answer.
void refuse_and_close(SoupServerMessage* msg, const Refusal& refusal) {
  GSocket* borrowed = soup_server_message_get_socket(msg);
  // The message only lends its socket; this reference keeps it usable after the connection is
  // stolen below.
  const ObjectRef<GSocket> socket(borrowed != nullptr ? G_SOCKET(g_object_ref(borrowed)) : nullptr);
  ObjectRef<GIOStream> stream(soup_server_message_steal_connection(msg));
  if (!stream) {
    return;
  }
  // Written by hand, since the message no longer sends anything once its connection is stolen.
  // That is also why X-Frame-Options is repeated here: the header that screen set on the message
  // does not reach this answer.
  std::string answer = "HTTP/1.1 " + std::to_string(refusal.status) + " " +
                       soup_status_get_phrase(refusal.status) +
                       "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                       std::to_string(refusal.text.size()) +
                       "\r\nConnection: close\r\nX-Frame-Options: DENY\r\n\r\n" + refusal.text;
  g_output_stream_write_all(g_io_stream_get_output_stream(stream.get()), answer.data(),
                            answer.size(), nullptr, nullptr, nullptr);
  if (socket) {
    // Shuts down the writing side only: the client sees the end of the answer while its remaining
    // body can still arrive.
    g_socket_shutdown(socket.get(), FALSE, TRUE, nullptr);
  }
  // Closed at once, with the body still arriving, the connection would be
  // reset, and the answer could be lost on its way to the client. The timer
  // takes the stream's reference over.
  g_timeout_add_seconds(
      1,
      [](gpointer data) -> gboolean {
        // Takes over the reference released to the timer and drops it when the callback ends.
        const ObjectRef<GIOStream> s(static_cast<GIOStream*>(data));
        g_io_stream_close(s.get(), nullptr, nullptr);
        return G_SOURCE_REMOVE;
      },
      stream.release());
}

void free_uri_list(GSList* uris) noexcept {
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

void append_to_stream(SoupServerMessage* msg, std::string_view data) {
  soup_message_body_append(soup_server_message_get_response_body(msg), SOUP_MEMORY_COPY,
                           data.data(), data.size());
  // libsoup pauses a chunked answer when it runs out of data, so without this the new chunk would
  // stay unsent.
  soup_server_message_unpause(msg);
}

} // namespace

// The state behind the bridge. Its address goes to the server handlers, the heartbeat and the
// stream signals, so it must not move; it stays on the heap while the unique_ptr that owns it
// changes hands.
struct BrowserBridge::Impl {
  TabMessageHandler messages;
  ObjectRef<SoupServer> server;
  // The port really bound, which differs from the requested one when that was 0. It is part of the
  // page origin and of the cookie's name.
  std::uint16_t port = 0;
  // Its origin and resource answer. The tabs' messages take the bridge's own
  // way, checked by the token (bridge_guard.hpp): the bridge cannot see a
  // tab's document.
  std::optional<PageCore> page;
  // Made once in start and compared with what requests bring in the header, the query or the
  // cookie.
  std::string token;
  std::string shim;
  ScriptMailbox mailbox;
  // The open event streams, for the heartbeat. A message must leave this set before it is
  // completed or freed, or the next ping would write to it.
  std::set<SoupServerMessage*> streams;
  guint heartbeat = 0;

  // What a stream's end needs to sign off. The id matters because the tab may already have a newer
  // stream, which must stay connected.
  struct StreamEnd {
    Impl* impl;
    std::string tab;
    std::uint64_t id;
  };

  /// Runs once the headers are in: turns a request away before its body is
  /// read, and marks every answer as not to be framed.
  static void screen(SoupServer*, SoupServerMessage* msg, const char*, GHashTable* query,
                     gpointer data);
  /// Runs once the body is in, for requests that passed `screen`.
  static void handle(SoupServer*, SoupServerMessage* msg, const char*, GHashTable* query,
                     gpointer data);
  void serve_command(SoupServerMessage* msg, GHashTable* query);
  void serve_events(SoupServerMessage* msg, GHashTable* query);
  void serve_token(SoupServerMessage* msg);
  void serve_file(SoupServerMessage* msg);
  void hand_over_cookie(SoupServerMessage* msg);
};

void BrowserBridge::Impl::screen(SoupServer*, SoupServerMessage* msg, const char*,
                                 GHashTable* query, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  SoupMessageHeaders* request = soup_server_message_get_request_headers(msg);
  soup_message_headers_replace(soup_server_message_get_response_headers(msg), "X-Frame-Options",
                               "DENY");
  const char* host = soup_message_headers_get_one(request, "Host");
  const char* token =
      soup_message_headers_get_one(request, std::string(kBridgeTokenHeader).c_str());
  const char* cookies = soup_message_headers_get_one(request, "Cookie");
  const std::string query_token = query_value(query, "token");
  const std::string tab = query_value(query, "tab");
  const SoupEncoding encoding = soup_message_headers_get_encoding(request);
  RequestHead head;
  head.method = soup_server_message_get_method(msg);
  head.path = g_uri_get_path(soup_server_message_get_uri(msg));
  head.host = host != nullptr ? std::optional<std::string_view>(host) : std::nullopt;
  head.header_token = token != nullptr ? token : "";
  head.query_token = query_token;
  head.cookie_tokens =
      cookie_values(cookies != nullptr ? cookies : "", token_cookie_name(self->port));
  head.tab = tab;
  // The length is asked for only when the request declares one; otherwise 0 stands here and
  // chunked below tells whether a body of unknown size may follow.
  head.content_length =
      encoding == SOUP_ENCODING_CONTENT_LENGTH
          ? static_cast<std::uint64_t>(soup_message_headers_get_content_length(request))
          : 0;
  head.chunked = encoding == SOUP_ENCODING_CHUNKED || encoding == SOUP_ENCODING_EOF;
  auto refusal = refuse_request(head, self->port, self->token,
                                {kBridgeCommandPath, kBridgeEventsPath, kBridgeTokenPath});
  if (!refusal) {
    return;
  }
  // A body that is large or of unknown length is not worth reading for a refusal, so the
  // connection is given up. A refused POST of 40 bytes, by contrast, gets a normal answer below.
  if (head.chunked || head.content_length > kMaxCommandBody) {
    refuse_and_close(msg, *refusal);
    return;
  }
  // A short body is still read, to keep the connection usable, but not kept.
  soup_message_body_set_accumulate(soup_server_message_get_request_body(msg), FALSE);
  // Setting a status here also keeps libsoup from calling handle for this request.
  respond_text(msg, refusal->status, refusal->text);
}

void BrowserBridge::Impl::handle(SoupServer*, SoupServerMessage* msg, const char*,
                                 GHashTable* query, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  const std::string_view path = g_uri_get_path(soup_server_message_get_uri(msg));
  if (path == kBridgeCommandPath) {
    self->serve_command(msg, query);
  } else if (path == kBridgeEventsPath) {
    self->serve_events(msg, query);
  } else if (path == kBridgeTokenPath) {
    // The bridge's own paths are compared before the query is looked at, because an event-stream
    // request carries a token in its query too and must not end in the cookie redirect.
    self->serve_token(msg);
  } else if (!query_value(query, "token").empty()) {
    self->hand_over_cookie(msg); // the printed address, its token checked in `screen`
  } else {
    self->serve_file(msg);
  }
}

void BrowserBridge::Impl::serve_command(SoupServerMessage* msg, GHashTable* query) {
  const std::string tab = query_value(query, "tab");
  const BytesRef body(soup_message_body_flatten(soup_server_message_get_request_body(msg)));
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(body.get(), &size));
  // g_bytes_get_data returns null for an empty body, which becomes an empty string here.
  const std::string text(data != nullptr ? data : "", size);

  // The tab's name is captured by value, since a reply may come long after this request is over.
  // It goes through the mailbox rather than this message, so it finds whichever stream the tab has
  // by then. The lambda also holds this, so it must not be called after the bridge is gone.
  messages(text, [this, tab](const std::string& script) { mailbox.post(tab, script); });
  // 204 says only that the message was taken; results travel on the event stream.
  soup_server_message_set_status(msg, SOUP_STATUS_NO_CONTENT, nullptr);
}

void BrowserBridge::Impl::serve_events(SoupServerMessage* msg, GHashTable* query) {
  const std::string tab = query_value(query, "tab");
  soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
  soup_message_headers_set_content_type(headers, "text/event-stream", nullptr);
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  // The total length is unknown at the start, so the answer goes out in chunks until it is
  // completed.
  soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
  // A stream lives as long as its tab: kept, every script sent on it would
  // stay in memory until the tab closes.
  soup_message_body_set_accumulate(soup_server_message_get_response_body(msg), FALSE);
  // A line that starts with a colon is a comment to EventSource. It gets the headers out at once,
  // even when no script is waiting.
  append_to_stream(msg, ": connected\n\n");
  streams.insert(msg);

  // Connecting may, before it returns, close the tab's older stream and send the waiting scripts
  // on this one. Status, headers and the first chunk therefore have to be in place already.
  const std::uint64_t id = mailbox.connect(
      tab, {[msg](const std::string& script) { append_to_stream(msg, event_frame(script)); },
            [this, msg] {
              // Leaves the set first, so the heartbeat cannot append to a body that is already
              // complete.
              streams.erase(msg);
              soup_message_body_complete(soup_server_message_get_response_body(msg));
              soup_server_message_unpause(msg);
            }});
  // Shared by both signal connections below but owned by the "finished" one, whose destroy notify
  // deletes it.
  auto* end = new StreamEnd{this, tab, id};
  // May run twice for one stream, on "disconnected" and again on "finished". The second run
  // changes nothing: the mailbox no longer has this id for the tab, and erasing an absent message
  // does nothing.
  auto on_end = +[](SoupServerMessage* m, gpointer data) {
    auto* e = static_cast<StreamEnd*>(data);
    e->impl->mailbox.disconnect(e->tab, e->id);
    e->impl->streams.erase(m);
  };
  g_signal_connect(msg, "disconnected", G_CALLBACK(on_end), end);
  g_signal_connect_data(
      msg, "finished", G_CALLBACK(on_end), end,
      [](gpointer data, GClosure*) { delete static_cast<StreamEnd*>(data); }, GConnectFlags{});
}

// Only for the bridge's own page script: no other origin may read or run it
// (the cookie reaches the bridge from pages on any port of this host).
void BrowserBridge::Impl::serve_token(SoupServerMessage* msg) {
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  // Keeps a browser from running this plain text as a script when another page names it in a
  // script tag.
  soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
  // Another port is another origin, so the browser withholds the answer from pages served there.
  soup_message_headers_replace(headers, "Cross-Origin-Resource-Policy", "same-origin");
  respond_text(msg, SOUP_STATUS_OK, token);
}

// The token leaves the address at once: the browser keeps it as a cookie and
// goes on to the same page without it (so it is not in the history either).
void BrowserBridge::Impl::hand_over_cookie(SoupServerMessage* msg) {
  GUri* uri = soup_server_message_get_uri(msg);
  std::string location = g_uri_get_path(uri);
  const char* q = g_uri_get_query(uri);
  // "/?token=abc&x=1" leads to "/?x=1", and "/?token=abc" to plain "/", without a dangling
  // question mark.
  if (const std::string rest = without_token(q != nullptr ? q : ""); !rest.empty()) {
    location += "?" + rest;
  }
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
  // The cookie's path is the bridge's own prefix, so the browser sends it with command, event and
  // token requests but not with page files.
  soup_message_headers_append(headers, "Set-Cookie",
                              token_cookie(port, token, kBridgePathPrefix).c_str());
  soup_message_headers_replace(headers, "Location", location.c_str());
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  soup_message_headers_replace(headers, "Referrer-Policy", "no-referrer");
  // 303 makes the browser fetch the new address with GET.
  soup_server_message_set_status(msg, SOUP_STATUS_SEE_OTHER, nullptr);
}

void BrowserBridge::Impl::serve_file(SoupServerMessage* msg) {
  GUri* uri = soup_server_message_get_uri(msg);
  // The page core looks resources up by full URL, so the origin is put back before the path and
  // query.
  std::string url = page->origin() + g_uri_get_path(uri);
  if (const char* q = g_uri_get_query(uri); q != nullptr) {
    url += "?";
    url += q;
  }
  auto resource = page->resource(url);
  if (!resource) {
    respond_text(msg, SOUP_STATUS_NOT_FOUND, resource.error());
    return;
  }
  assets::AssetResponse& file = resource.value();
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(headers, "Access-Control-Allow-Origin", file.allow_origin.c_str());
  soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
  // Compares the beginning only, so a type with a charset after it counts as HTML too.
  if (file.content_type.starts_with("text/html")) {
    // Put together here with this program's page script: a cached copy could
    // carry an older one.
    soup_message_headers_replace(headers, "Cache-Control", "no-store");
    // This local hides the field page inside the block; it is the finished HTML, and libsoup
    // copies it below before it goes out of scope.
    const std::string page = with_script(
        std::string_view(reinterpret_cast<const char*>(file.body.data()), file.body.size()), shim);
    soup_server_message_set_response(msg, file.content_type.c_str(), SOUP_MEMORY_COPY, page.data(),
                                     page.size());
    return;
  }
  soup_server_message_set_response(msg, file.content_type.c_str(), SOUP_MEMORY_COPY,
                                   reinterpret_cast<const char*>(file.body.data()),
                                   file.body.size());
}

BrowserBridge::BrowserBridge(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The heartbeat goes first, as it walks the streams through the raw Impl pointer. The server is
// then dropped by hand: members are destroyed in reverse order, so left to itself it would outlive
// the mailbox and the streams that on_end touches.
BrowserBridge::~BrowserBridge() {
  if (impl_->heartbeat != 0) {
    g_source_remove(impl_->heartbeat);
  }
  if (impl_->server) {
    soup_server_disconnect(impl_->server.get());
    impl_->server.reset(); // while the streams it may still report on are here
  }
}

// Listens first, because the real port is known only then and the page's origin needs it. The
// handlers are added last, when token, port and page are set. A failure to listen returns an
// error, and the unique_ptr frees the half-built Impl.
Result<std::unique_ptr<BrowserBridge>>
BrowserBridge::start(std::uint16_t port, ResourceHandler resources, TabMessageHandler messages) {
  auto impl = std::make_unique<Impl>();
  impl->messages = std::move(messages);
  impl->token = random_token();
  impl->shim = bridge_shim_script();
  impl->server.reset(soup_server_new("server-header", "tovanel-console-bridge", nullptr));

  const ObjectRef<GInetAddress> loopback(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
  const ObjectRef<GSocketAddress> address(g_inet_socket_address_new(loopback.get(), port));
  GError* raw = nullptr;
  const gboolean listening =
      soup_server_listen(impl->server.get(), address.get(), SoupServerListenOptions{}, &raw);
  const ErrorRef error(raw);
  if (!listening) {
    return Error{"cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                 error_message(error, "unknown error")};
  }
  const Owner<GSList*, &free_uri_list> uris(soup_server_get_uris(impl->server.get()));
  // There is one listening address, so the first entry has the port; for a requested port of 0 it
  // is the one the system chose.
  impl->port = static_cast<std::uint16_t>(g_uri_get_port(static_cast<GUri*>(uris->data)));
  impl->page.emplace(
      PageSetup{"http://127.0.0.1:" + std::to_string(impl->port), "", browser_rules(false)},
      std::move(resources), nullptr, standard_error_lines(),
      [] { return std::chrono::steady_clock::now(); });

  // Stays valid after impl is moved into the bridge below, since the move passes on ownership and
  // not the object.
  Impl* self = impl.get();
  // A null path registers both handlers for all paths, so screen sees a request before handle
  // picks its answer.
  soup_server_add_early_handler(self->server.get(), nullptr, &Impl::screen, self, nullptr);
  soup_server_add_handler(self->server.get(), nullptr, &Impl::handle, self, nullptr);
  self->heartbeat = g_timeout_add_seconds(
      kHeartbeatSeconds,
      [](gpointer data) -> gboolean {
        for (SoupServerMessage* msg : static_cast<Impl*>(data)->streams) {
          // Also a comment line, so the page's onmessage does not fire for it.
          append_to_stream(msg, ": ping\n\n");
        }
        return G_SOURCE_CONTINUE;
      },
      self);
  return std::unique_ptr<BrowserBridge>(new BrowserBridge(std::move(impl)));
}

std::string BrowserBridge::url() const {
  return impl_->page->origin() + "/?token=" + impl_->token;
}

std::uint16_t BrowserBridge::port() const {
  return impl_->port;
}

// Tabs without a live stream get the script when they reconnect, within the mailbox's limit.
void BrowserBridge::run_script(const std::string& script) {
  impl_->mailbox.broadcast(script);
}

facilities::WindowState BrowserBridge::window_state() const {
  return {};
}

std::optional<facilities::MonitorInfo> BrowserBridge::current_monitor() const {
  return std::nullopt;
}

std::optional<facilities::MonitorInfo> BrowserBridge::primary_monitor() const {
  return std::nullopt;
}

std::vector<facilities::MonitorInfo> BrowserBridge::available_monitors() const {
  return {};
}

std::string BrowserBridge::shell_version() const {
  return webkit_version();
}

} // namespace tovanel::shell
