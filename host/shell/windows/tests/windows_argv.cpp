#include "host/shell/windows/tests/windows_argv.hpp"

namespace tovanel::shell::win32::testing {
namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

} // namespace

std::vector<std::string> parse_windows_command_line(std::string_view line) {
  std::vector<std::string> argv;
  std::size_t i = 0;

  // The program name knows no escapes: quoted up to the next quote, else up to a blank.
  std::string program;
  if (i < line.size() && line[i] == '"') {
    ++i;
    while (i < line.size() && line[i] != '"') {
      program += line[i++];
    }
    if (i < line.size()) {
      ++i;
    }
  } else {
    while (i < line.size() && !is_blank(line[i])) {
      program += line[i++];
    }
  }
  argv.push_back(program);

  for (;;) {
    while (i < line.size() && is_blank(line[i])) {
      ++i;
    }
    if (i >= line.size()) {
      break;
    }
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || !is_blank(line[i]))) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') {
        ++backslashes;
        ++i;
      }
      if (i < line.size() && line[i] == '"') {
        // 2n backslashes + quote: n backslashes and a quoting toggle;
        // 2n+1 backslashes + quote: n backslashes and a literal quote.
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          arg += '"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"'; // "" inside quotes is a literal quote
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(backslashes, '\\');
        if (i < line.size() && (quoted || !is_blank(line[i]))) {
          arg += line[i++];
        }
      }
    }
    argv.push_back(arg);
  }
  return argv;
}

} // namespace tovanel::shell::win32::testing
