#include "fuzz/allowlist_oracle.hpp"

namespace tovanel::hostile {

bool console_allowlist_admits(std::string_view canonical) {
  constexpr std::string_view kScheme = "http://";
  if (!canonical.starts_with(kScheme)) {
    return false;
  }
  // Only scheme, authority and path are matched: the text ends before the
  // query or the fragment.
  const std::string_view rest =
      canonical.substr(kScheme.size(), canonical.find_first_of("?#") - kScheme.size());
  for (std::string_view agent : {"localhost:9002/", "localhost:9000/", "localhost:9003/"}) {
    if (rest.starts_with(agent)) {
      return true;
    }
  }
  // "http://**/": nothing, or anything that ends just after a separator.
  if (rest.empty() || rest.ends_with('/') || rest.ends_with('\\')) {
    return true;
  }
  // "http://*.*.*.*/*": three dots, then a "/", in that order.
  std::size_t at = 0;
  for (int dot = 0; dot < 3; ++dot) {
    at = rest.find('.', at);
    if (at == std::string_view::npos) {
      return false;
    }
    ++at;
  }
  return rest.find('/', at) != std::string_view::npos;
}

} // namespace tovanel::hostile
