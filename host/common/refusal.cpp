#include "host/common/refusal.hpp"

#include <cctype>

namespace tovanel {

std::string operation_refused(std::string_view module, std::string_view operation) {
  std::string facility;
  for (const char c : module) {
    facility.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return "'" + facility + " > " + std::string(operation) + "' not in the allowlist";
}

} // namespace tovanel
