#pragma once
// The WebView2 window's own decisions, as plain functions the window layer
// only calls: the private origin, which page messages and navigations are
// taken, and the response a request to the private origin gets.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/shell/page_resource.hpp"
#include "host/shell/private_origin.hpp"

namespace tovanel::shell::win32 {

/// The console's origin in the WebView2 window. A plain-http host name that
/// the web view never resolves (a request filter answers it), so the page is
/// not a secure context and its hub connection to an Agent over plain http is
/// not blocked as mixed content. The Agent must allow it under CORS.
inline constexpr std::string_view kWebViewOrigin = "http://tovanel.localhost";

/// The filter under which the web view hands requests to the host.
inline constexpr std::string_view kWebViewRequestFilter = "http://tovanel.localhost/*";

/// A page message is taken only from a document of the private origin in the
/// main frame.
bool accept_web_message(std::string_view source_url, bool main_frame);

/// Navigations (main frame or subframe) stay on the private origin; every
/// other address is cancelled.
bool accept_navigation(std::string_view url);

/// What the request filter answers: status, reason, the header block in
/// WebView2's form ("Name: value" lines joined by CRLF) and the body.
struct WebResponse {
  int status = 200;
  std::string reason;
  std::string headers;
  std::vector<std::uint8_t> body;
};

/// The response to one request of the web view. Requests outside the private
/// origin, and files the handler cannot find, get no response (nullopt): the
/// web view then receives no content for them.
std::optional<WebResponse> webview_resource_response(const ResourceHandler& resources,
                                                     std::string_view url);

} // namespace tovanel::shell::win32
