#pragma once
// What keeps other local programs, other local pages and rebound host names
// away from the browser bridge: a per-start secret, which the address the
// bridge prints carries once and which the browser then keeps as an HttpOnly
// cookie, and the bridge's own Host names.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
/// page's scripts cannot read it, and SameSite=Strict.
std::string token_cookie(std::uint16_t port, std::string_view token);

/// The value of the cookie `name` in a Cookie header, or "".
std::string_view cookie_value(std::string_view cookie_header, std::string_view name);

/// The query without its "token" parameters ("" when nothing else is left).
std::string without_token(std::string_view query);

/// The largest command message body the bridge reads.
inline constexpr std::uint64_t kMaxCommandBody = 1024 * 1024;

/// What the bridge knows of a request once its headers are in, before any of
/// its body is read.
struct RequestHead {
  std::string_view method;
  std::string_view path;
  std::optional<std::string_view> host; // the Host header
  std::string_view header_token;        // the token header (command posts)
  std::string_view query_token;         // ?token= (event streams; the printed address)
  std::string_view cookie_token;        // the value of the bridge's cookie
  std::string_view tab;                 // ?tab=
  std::uint64_t content_length = 0;     // 0 when there is no length
  bool chunked = false;                 // a body of unknown length follows
};

struct Refusal {
  unsigned status;
  std::string text;
};

/// Decides from the head alone whether the bridge turns a request away, so
/// that a refused request never has its body read. Checked in this order: the
/// Host (403), the method for the path (405), the cookie (403: only a page
/// request that carries the token in its query may come without it, to get
/// the cookie), the token (403) and tab id (400) of the command and event
/// paths, and the body: a command body must have a length (411) of at most
/// kMaxCommandBody (413); nothing else may carry one (413). `command_path`
/// and `events_path` name the two paths.
std::optional<Refusal> refuse_request(const RequestHead& head, std::uint16_t port,
                                      std::string_view token, std::string_view command_path,
                                      std::string_view events_path);

} // namespace tovanel::shell
