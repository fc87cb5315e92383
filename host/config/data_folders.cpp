/*
 * Builds folder paths from environment variables as plain text, without checking that the folders
 * exist. The platform and the environment lookup come in as arguments, so the Windows rules can
 * run in a Linux build with a made-up environment. local_data_folder picks a base variable,
 * insists that it is absolute and hands it to join, which folder_entry also uses for names inside
 * a folder.
 */
#include "host/config/data_folders.hpp"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>

#include "host/common/windows/wide_text.hpp"
#endif

namespace tovanel::config {
namespace {

// A drive letter alone is not enough: "C:\data" and "C:/data" pass, while "C:data", relative to
// the drive's current folder, and "\data", which names no drive, fail. Two leading backslashes, as
// in a network path, pass.
bool is_absolute_windows(std::string_view p) {
  const bool drive = p.size() >= 3 &&
                     ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) &&
                     p[1] == ':' && (p[2] == '\\' || p[2] == '/');
  return drive || p.starts_with("\\\\");
}

// `base` must not be empty, since back() reads its last character. Trailing separators go first,
// so "/srv//" and "x" give "/srv/x"; the size check keeps a lone "/", which gives "/x".
std::string join(std::string base, char separator, std::string_view name) {
  while (base.size() > 1 && (base.back() == separator || base.back() == '/')) {
    base.pop_back();
  }
  if (base.back() != separator) {
    base += separator;
  }
  base += name;
  return base;
}

Error not_found(std::string_view reason) {
  return Error{"cannot find the local data folder: " + std::string(reason)};
}

} // namespace

Platform build_platform() {
#ifdef _WIN32
  return Platform::Windows;
#else
  return Platform::Linux;
#endif
}

std::optional<std::string> process_environment(std::string_view name) {
#ifdef _WIN32
  // The wide environment, as UTF-8: getenv would give the bytes of the ANSI
  // code page, and a user name such as "Müller" would name no folder.
  const std::wstring wide_name(name.begin(), name.end()); // the names are ASCII
  const DWORD n = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (n == 0) {
    return std::nullopt;
  }
  // n counts the terminating null, but the second call returns the length without it, so the
  // resize leaves just the text.
  std::wstring value(n, L'\0');
  value.resize(::GetEnvironmentVariableW(wide_name.c_str(), value.data(), n));
  return to_utf8(value);
#else
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) {
    return std::nullopt;
  }
  return std::string(value);
#endif
}

Result<std::string> local_data_folder(Platform platform, const EnvironmentLookup& environment,
                                      std::string_view bundle_identifier) {
  if (platform == Platform::Windows) {
    const auto local = environment("LOCALAPPDATA");
    if (!local || !is_absolute_windows(*local)) {
      return not_found("LOCALAPPDATA is not set to an absolute path");
    }
    return join(*local, '\\', bundle_identifier);
  }
  // An unset, empty or relative XDG_DATA_HOME is ignored, as the XDG rules say.
  if (const auto xdg = environment("XDG_DATA_HOME"); xdg && xdg->starts_with('/')) {
    return join(*xdg, '/', bundle_identifier);
  }
  const auto home = environment("HOME");
  if (!home || !home->starts_with('/')) {
    return not_found("neither XDG_DATA_HOME nor HOME is set to an absolute path");
  }
  return join(join(*home, '/', ".local/share"), '/', bundle_identifier);
}

std::string folder_entry(Platform platform, const std::string& folder, std::string_view name) {
  return join(folder, platform == Platform::Windows ? '\\' : '/', name);
}

} // namespace tovanel::config
