#include "host/shell/launcher.hpp"

#include <cstring>

#include <glib.h>

#include "host/shell/gtk/glib_owner.hpp"

namespace tovanel::shell {

Result<void> launch_detached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().empty()) {
    return Error{"No program given to start"};
  }
  std::vector<gchar*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) {
    // A C argument ends at the first NUL; passing it on would silently cut the text.
    if (a.find('\0') != std::string::npos) {
      return Error{std::string(std::strerror(EINVAL)) + ": NUL character in argument"};
    }
    args.push_back(const_cast<gchar*>(a.c_str()));
  }
  args.push_back(nullptr);

  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib double-forks, so the program is
  // reparented and never becomes our zombie; exec failures still come back here.
  GError* raw = nullptr;
  const gboolean started = g_spawn_async(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH,
                                         nullptr, nullptr, nullptr, &raw);
  const ErrorRef error(raw);
  if (!started) {
    return Error{error_message(error, "Failed to start process")};
  }
  return {};
}

Result<void> open_link(const std::string& link) {
  return launch_detached({"xdg-open", link});
}

} // namespace tovanel::shell
