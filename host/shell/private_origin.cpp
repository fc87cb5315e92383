#include "host/shell/private_origin.hpp"

namespace tovanel::shell {

std::string origin_page_url(std::string_view origin, std::string_view page) {
  std::string url(origin);
  url += '/';
  url += page;
  return url;
}

bool is_origin_url(std::string_view origin, std::string_view url) {
  if (!url.starts_with(origin)) {
    return false;
  }
  const std::string_view rest = url.substr(origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

} // namespace tovanel::shell
