#include "host/shell/windows/webview_policy.hpp"

namespace tovanel::shell::win32 {

WebResponse not_found_response() {
  return {404, "Not Found", {}, {}};
}

WebResponse webview_resource_response(const PageCore& page, std::string_view url) {
  auto resource = page.resource(url);
  if (!resource) {
    return not_found_response();
  }
  WebResponse response;
  response.reason = "OK";
  response.headers = "Content-Type: " + resource.value().content_type +
                     "\r\nAccess-Control-Allow-Origin: " + resource.value().allow_origin;
  response.body = std::move(resource.value().body);
  return response;
}

} // namespace tovanel::shell::win32
