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

std::string too_large_for_page(std::string_view what, std::string_view why) {
  std::string text(what);
  text.append(" is too large for the page: ").append(why);
  return text;
}

std::string script_text_over(std::size_t bound) {
  return "its reply would take more than " + std::to_string(bound >> 20) + " MiB of script text";
}

std::string too_large_to_write(std::string_view what, std::size_t bound) {
  std::string text(what);
  text.append(" is too large to write: its contents hold more than ")
      .append(std::to_string(bound >> 20))
      .append(" MiB");
  return text;
}

} // namespace tovanel
