// tovanel-agent: the console's window program. It reads no command line and
// no configuration file; every setting is built in. A failure to run (no
// display, no web view runtime, no window) ends the process with one line on
// the standard error stream and no dialog.
#include <iostream>
#include <memory>

#include "host/app/console_commands.hpp"
#include "host/app/console_resources.hpp"
#include "host/app/fail_running.hpp"
#include "host/app/window_options.hpp"
#include "host/app/window_platform.hpp"
#include "host/common/utf8_path.hpp"
#include "host/facilities/console_modules.hpp"
#include "host/shell/main_window.hpp"
#include "host/shell/profile_folder.hpp"

int main() {
  using namespace tovanel;
  auto config = config::build_host_config();
  if (!config) {
    std::cerr << config.error() << std::endl;
    return 1;
  }
  auto options = app::window_options(config.value());
  // Before the web view opens its profile: an earlier version's moves in.
  const config::DataFolders& folders = config.value().data_folders;
  auto profile =
      shell::settle_profile(utf8_path(folders.app_local_data), utf8_path(folders.web_view_data),
                            config::kWebViewProfileEntries);
  if (!profile.diagnostic.empty()) {
    std::cerr << profile.diagnostic << std::endl;
  }
  options.data_dir = path_utf8(profile.folder);
#ifdef TOVANEL_AUTOMATION
  options.automation = true;
#endif

  auto platform = app::window_platform();
  if (!platform) {
    return app::fail_running(platform.error());
  }

  // Made before the window, so that every message the window hands over finds
  // it, and started once the window exists: the router answers through it.
  app::ConsoleCommands page_commands;
  std::unique_ptr<shell::MainWindow> window;
  auto opened = shell::MainWindow::open(
      options, app::console_resources(), [&page_commands, &window](std::string_view text) {
        page_commands.handle(text,
                             [&window](const std::string& script) { window->run_script(script); });
      });
  if (!opened) {
    return app::fail_running(opened.error());
  }
  window = std::move(opened.value());
  page_commands.start(
      [&] {
        return facilities::console_router(config.value(), *window, platform.value().open_link);
      },
      window->main_thread_poster(), platform.value().folder_shell);

  auto ran = window->run();
  if (!ran) {
    return app::fail_running(ran.error());
  }
  return 0;
}
