#include "host/shell/private_origin.hpp"

namespace tovanel::shell {

std::string start_page_url(std::string_view start_page) {
  std::string url(kPrivateOrigin);
  url += '/';
  url += start_page;
  return url;
}

bool is_private_origin_url(std::string_view url) {
  if (!url.starts_with(kPrivateOrigin)) {
    return false;
  }
  const std::string_view rest = url.substr(kPrivateOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

} // namespace tovanel::shell
