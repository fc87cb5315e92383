#include "host/shell/win32/webview_policy.hpp"

namespace tovanel::shell::win32 {

bool accept_web_message(std::string_view source_url, bool main_frame) {
  return main_frame && is_origin_url(kWebViewOrigin, source_url);
}

bool accept_navigation(std::string_view url) {
  return is_origin_url(kWebViewOrigin, url);
}

std::optional<WebResponse> webview_resource_response(const ResourceHandler& resources,
                                                     std::string_view url) {
  if (!is_origin_url(kWebViewOrigin, url)) {
    return std::nullopt;
  }
  auto resource = resources(url, kWebViewOrigin);
  if (!resource) {
    return std::nullopt;
  }
  WebResponse response;
  response.reason = "OK";
  response.headers = "Content-Type: " + resource.value().content_type +
                     "\r\nAccess-Control-Allow-Origin: " + resource.value().allow_origin;
  response.body = std::move(resource.value().body);
  return response;
}

} // namespace tovanel::shell::win32
