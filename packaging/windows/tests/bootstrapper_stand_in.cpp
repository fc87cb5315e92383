// Stands in for the Evergreen WebView2 bootstrapper in the installer tests:
// appends its command line to the file named by BOOTSTRAPPER_RECORD and
// registers the runtime for the user, as the real one does when it installs.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main() {
  if (const char* record = std::getenv("BOOTSTRAPPER_RECORD")) {
    if (FILE* file = std::fopen(record, "a")) {
      std::fprintf(file, "%s\n", ::GetCommandLineA());
      std::fclose(file);
    }
  }
  HKEY key = nullptr;
  const char* path =
      "Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
    return 1;
  }
  const char version[] = "120.0.2210.91";
  const LONG set = ::RegSetValueExA(key, "pv", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                                    sizeof version);
  ::RegCloseKey(key);
  return set == ERROR_SUCCESS ? 0 : 1;
}
