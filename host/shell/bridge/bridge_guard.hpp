#pragma once
// What keeps other local programs, other local pages and rebound host names
// away from the browser bridge: a per-start secret, which the address the
// bridge prints carries once and which the browser then keeps as an HttpOnly
// cookie, and the bridge's own Host names.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovanel::shell {

/// 32 hex digits from the system's cryptographic random source.
std::string random_token();

/// Compares two secrets in time that does not depend on where they differ.
bool same_token(std::string_view a, std::string_view b);

/// True when a request's Host header names the bridge itself:
/// "127.0.0.1:{port}" or "localhost:{port}" (any case).
bool is_own_host(std::string_view host, std::uint16_t port);

/// True for the tab ids the bridge page makes: 1 to 64 letters, digits or "-".
bool is_tab_id(std::string_view id);

/// The name of the bridge's cookie: one per port, so two bridges on one
/// machine do not overwrite each other's.
std::string token_cookie_name(std::uint16_t port);

/// The Set-Cookie value that hands the browser the token: HttpOnly, so the
/// page's scripts cannot read it, SameSite=Strict, and sent only to `path`
/// and below. Cookies ignore the port: with Path=/ every request of the
/// browser to another service on 127.0.0.1 (the Agent's) would carry it.
std::string token_cookie(std::uint16_t port, std::string_view token, std::string_view path);

/// The values of every cookie `name` in a Cookie header, in order. A page
/// on another port of this host can set one of the same name (for a longer
/// path, so the browser sends it first): one of them is the bridge's.
std::vector<std::string_view> cookie_values(std::string_view cookie_header, std::string_view name);

/// The query without its "token" parameters ("" when nothing else is left).
std::string without_token(std::string_view query);

/// The largest command message body the bridge reads.
inline constexpr std::uint64_t kMaxCommandBody = 1024 * 1024;

/// What the bridge knows of a request once its headers are in, before any of
/// its body is read.
struct RequestHead {
  std::string_view method;
  std::string_view path;
  std::optional<std::string_view> host;        // the Host header
  std::string_view header_token;               // the token header (command posts)
  std::string_view query_token;                // ?token= (event streams; the printed address)
  std::vector<std::string_view> cookie_tokens; // every value of the bridge's cookie
  std::string_view tab;                        // ?tab=
  std::uint64_t content_length = 0;            // 0 when there is no length
  bool chunked = false;                        // a body of unknown length follows
};

/// The bridge's own paths, all below the cookie's path; every other path
/// is a page file.
struct BridgePaths {
  std::string_view command; // POST: a command message
  std::string_view events;  // GET: the tab's event stream
  std::string_view token;   // GET: the token, for the page's own script
};

struct Refusal {
  unsigned status;
  std::string text;
};

/// Decides from the head alone whether the bridge turns a request away, so
/// that a refused request never has its body read. Checked in this order: the
/// Host (403), the method for the path (405), the cookie on the bridge's own
/// paths (403: one of the cookies of its name must hold the token), a token
/// in a page's query (403: only the printed address's may be there), the
/// token (403) and tab id (400) of the command and event paths, and the
/// body: a command body must have a length (411) of at most kMaxCommandBody
/// (413); nothing else may carry one (413). Page files hold no secret and
/// need no cookie (the browser sends none to them).
std::optional<Refusal> refuse_request(const RequestHead& head, std::uint16_t port,
                                      std::string_view token, const BridgePaths& paths);

} // namespace tovanel::shell
