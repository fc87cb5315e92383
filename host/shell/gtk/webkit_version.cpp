#include "host/shell/gtk/webkit_version.hpp"

#include <webkit2/webkit2.h>

namespace tovanel::shell {

std::string webkit_version() {
  return std::to_string(webkit_get_major_version()) + "." +
         std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

} // namespace tovanel::shell
