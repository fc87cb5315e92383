#include "host/shell/windows/loader_environment.hpp"

#include <windows.h>

#include <cwchar>

namespace tovanel::shell {

std::wstring default_background_text(config::Rgb colour) {
  wchar_t text[9];
  std::swprintf(text, 9, L"FF%02X%02X%02X", colour.red, colour.green, colour.blue);
  return text;
}

void prepare_loader_environment(config::Rgb background, bool keep_overrides) {
  if (!keep_overrides) {
    for (const wchar_t* name : kLoaderOverrides) {
      ::SetEnvironmentVariableW(name, nullptr);
    }
  }
  ::SetEnvironmentVariableW(kDefaultBackgroundVariable,
                            default_background_text(background).c_str());
}

} // namespace tovanel::shell
