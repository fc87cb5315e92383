#include "host/commands/open_directory.hpp"

namespace tovanel::commands {

std::vector<std::string> file_manager_argv(const std::string& path) {
#ifdef _WIN32
  return {"explorer", path};
#else
  return {"xdg-open", path};
#endif
}

Reply open_directory(const std::string& path, const Launcher& launch) {
  auto started = launch(file_manager_argv(path));
  if (!started) {
    return Reply::failure("Failed to open directory: " + started.error());
  }
  return Reply::success(nullptr);
}

std::string windows_command_line(std::string_view program, std::string_view argument) {
  std::string line = "\"";
  line += program;
  line += "\" ";

  const bool quote = argument.empty() || argument.find_first_of(" \t") != std::string_view::npos;
  if (quote) {
    line += '"';
  }
  // Backslashes are literal unless they stand before a quote: there each one
  // is doubled, and the quote itself gets one more backslash.
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
    } else if (c == '"') {
      line.append(backslashes + 1, '\\');
      backslashes = 0;
    } else {
      backslashes = 0;
    }
    line += c;
  }
  if (quote) {
    line.append(backslashes, '\\'); // the closing quote must not be escaped
    line += '"';
  }
  return line;
}

} // namespace tovanel::commands
