#include "host/assets/asset_path.hpp"

#include "host/common/utf8.hpp"

namespace tovanel::assets {

std::string requested_path(std::string_view url, std::string_view origin) {
  url = url.substr(0, url.find_first_of("?#"));
  if (url.starts_with(origin)) {
    url.remove_prefix(origin.size());
  } else if (const auto scheme_end = url.find("://"); scheme_end != std::string_view::npos) {
    // Another spelling of the origin: drop scheme and host whatever they are.
    const auto path_start = url.find('/', scheme_end + 3);
    url.remove_prefix(path_start == std::string_view::npos ? url.size() : path_start);
  }
  if (url.ends_with('/')) {
    url.remove_suffix(1);
  }
  std::string path = replace_invalid_utf8(percent_decode(url));
  if (path.empty()) {
    return "index.html";
  }
  if (path.front() == '/') {
    path.erase(0, 1);
  }
  return path;
}

std::string asset_key(std::string_view path) {
  std::string key;
  while (!path.empty()) {
    const std::size_t end = path.find_first_of("/\\");
    const std::string_view segment = path.substr(0, end);
    if (!segment.empty() && segment != ".") {
      key += '/';
      key += segment;
    }
    path.remove_prefix(end == std::string_view::npos ? path.size() : end + 1);
  }
  return key;
}

} // namespace tovanel::assets
