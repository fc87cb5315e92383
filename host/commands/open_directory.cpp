#include "host/commands/open_directory.hpp"

namespace tovanel::commands {

Reply open_directory(const std::string& path, const FolderShell& shell) {
  const std::string failed = "Failed to open directory: ";
  auto folder = folder_path(path, shell.style);
  if (!folder) {
    return Reply::failure(failed + folder.error());
  }
  // A file given here would be opened by its own program, a script run.
  if (shell.kind_of(folder.value()) == PathKind::Other) {
    return Reply::failure(failed + "not a folder");
  }
  auto shown = shell.show(folder.value());
  if (!shown) {
    return Reply::failure(failed + shown.error());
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
