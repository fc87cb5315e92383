#include "host/commands/folder_path.hpp"

#include <vector>

namespace tovanel::commands {
namespace {

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "vscode:", "file:", "smb:"... A single letter before ":" is a Windows
// drive, not a scheme.
bool starts_with_scheme(std::string_view p) {
  std::size_t i = 0;
  while (i < p.size() &&
         (is_letter(p[i]) ||
          (i > 0 && ((p[i] >= '0' && p[i] <= '9') || p[i] == '+' || p[i] == '-' || p[i] == '.')))) {
    ++i;
  }
  return i >= 2 && i < p.size() && p[i] == ':';
}

bool is_windows_absolute(std::string_view p) {
  const bool drive =
      p.size() >= 3 && is_letter(p[0]) && p[1] == ':' && (p[2] == '\\' || p[2] == '/');
  if (drive) {
    return true;
  }
  // \\server\share...: a server name, then a share name.
  if (!p.starts_with("\\\\")) {
    return false;
  }
  const std::string_view rest = p.substr(2);
  const std::size_t slash = rest.find('\\');
  if (slash == 0 || slash == std::string_view::npos || slash + 1 >= rest.size()) {
    return false;
  }
  const std::string_view server = rest.substr(0, slash);
  return server != "?" && server != "." && rest[slash + 1] != '\\';
}

std::string posix_normal(std::string_view p) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  while (start <= p.size()) {
    std::size_t end = p.find('/', start);
    if (end == std::string_view::npos) {
      end = p.size();
    }
    const std::string_view segment = p.substr(start, end - start);
    if (segment == "..") {
      if (!segments.empty()) {
        segments.pop_back();
      }
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string out;
  for (std::string_view s : segments) {
    out += '/';
    out += s;
  }
  return out.empty() ? "/" : out;
}

} // namespace

Result<std::string> folder_path(std::string_view path, PathStyle style) {
  if (path.empty()) {
    return Error{"no folder given"};
  }
  if (path.find('\0') != std::string_view::npos) {
    return Error{"the path holds a NUL character"};
  }
  if (path.front() == '-') {
    return Error{"a folder path may not start with \"-\""};
  }
  if (starts_with_scheme(path)) {
    return Error{"a URL is not a folder path"};
  }
  if (style == PathStyle::Windows) {
    if (!is_windows_absolute(path)) {
      return Error{"not an absolute folder path"};
    }
    return std::string(path);
  }
  if (path.front() != '/') {
    return Error{"not an absolute folder path"};
  }
  return posix_normal(path);
}

} // namespace tovanel::commands
