#include "host/http/proxy_bypass.hpp"

#include <curl/curl.h>

#include "host/common/owner.hpp"

namespace tovanel::http {
namespace {

void free_curl_text(char* text) noexcept {
  curl_free(text);
}

} // namespace

std::string no_proxy_list(std::optional<std::string_view> user_list) {
  const std::string_view user = user_list.value_or("");
  if (user == "*") {
    return "*";
  }
  std::string list(kLoopbackHosts);
  if (!user.empty()) {
    list.append(",").append(user);
  }
  return list;
}

std::optional<std::string> environment_no_proxy() {
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    const Owner<char*, &free_curl_text> value(curl_getenv(name));
    if (value) {
      return std::string(value.get());
    }
  }
  return std::nullopt;
}

} // namespace tovanel::http
