#pragma once
// The WebView2 window's own decisions, as plain functions the window layer
// only calls: its private origin and the response every request to the
// private origin gets. What is answered, navigation and message rules, and
// the browser behaviour turned off, are the page core's, as in every window
// (page_core.hpp).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/shell/page_core.hpp"
#include "host/shell/private_origin.hpp"

namespace tovanel::shell::win32 {

/// The console's origin in the WebView2 window, a plain-http name. The web
/// view resolves every "*.localhost" name to the loopback address, so a
/// request of this origin that the host left unanswered would reach whatever
/// listens on 127.0.0.1:80 and load as the console itself: the host answers
/// every one (webview_resource_response). The page is a secure context (a
/// localhost name counts as trustworthy), yet being plain http it is not held
/// to mixed-content blocking, so its hub connection to an Agent over plain
/// http goes through. The Agent must allow the origin under CORS.
inline constexpr std::string_view kWebViewOrigin = "http://tovanel.localhost";

/// The filter under which the web view hands requests to the host.
inline constexpr std::string_view kWebViewRequestFilter = "http://tovanel.localhost/*";

/// What the request filter answers: status, reason, the header block in
/// WebView2's form ("Name: value" lines joined by CRLF) and the body.
struct WebResponse {
  int status = 200;
  std::string reason;
  std::string headers;
  std::vector<std::uint8_t> body;
};

/// "404 Not Found" with no headers and an empty body: the page receives no
/// content.
WebResponse not_found_response();

/// The response to one filtered request of the web view: the file the page
/// core gives, or not_found_response() for whatever it refuses (an address
/// outside the private origin, a file the store cannot give, a closed
/// window). Every filtered request is answered, so none leaves the machine's
/// loopback listener unasked.
WebResponse webview_resource_response(const PageCore& page, std::string_view url);

} // namespace tovanel::shell::win32
