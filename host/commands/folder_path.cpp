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

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

bool is_drive_path(std::string_view p) {
  return p.size() >= 3 && is_letter(p[0]) && p[1] == ':' && is_separator(p[2]);
}

// "\\server\share" and its forms with "/": a folder on another machine. The
// device forms "\\?\" and "\\.\" are not, and are refused as not absolute.
bool is_network_path(std::string_view p) {
  if (p.size() < 2 || !is_separator(p[0]) || !is_separator(p[1])) {
    return false;
  }
  const bool device =
      p.size() >= 3 && (p[2] == '?' || p[2] == '.') && (p.size() == 3 || is_separator(p[3]));
  return !device;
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
    // explorer.exe splits its argument at commas and reads "/root," or
    // "/select," in it as switches, which can make it run a program.
    if (path.find(',') != std::string_view::npos) {
      return Error{"a folder path may not hold a comma"};
    }
    // Explorer would connect to that machine and offer it the user's
    // Windows credentials.
    if (is_network_path(path)) {
      return Error{"a network path is not a local folder"};
    }
    if (!is_drive_path(path)) {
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
