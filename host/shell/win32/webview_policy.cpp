#include "host/shell/win32/webview_policy.hpp"

namespace tovanel::shell::win32 {

std::string webview_start_url(std::string_view start_page) {
  std::string url(kWebViewOrigin);
  url += '/';
  url += start_page;
  return url;
}

bool is_webview_origin_url(std::string_view url) {
  if (!url.starts_with(kWebViewOrigin)) {
    return false;
  }
  const std::string_view rest = url.substr(kWebViewOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool accept_web_message(std::string_view source_url, bool main_frame) {
  return main_frame && is_webview_origin_url(source_url);
}

bool accept_navigation(std::string_view url) {
  return is_webview_origin_url(url);
}

std::optional<WebResponse> webview_resource_response(const ResourceHandler& resources,
                                                     std::string_view url) {
  if (!is_webview_origin_url(url)) {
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
