// tovanel-agent.exe: the console's Windows window. It reads no command line
// and no configuration file; every setting is built in. A failure to run
// (no WebView2 runtime, no window) ends the process with one line on the
// standard error stream and no dialog.
#include <iostream>
#include <memory>

#include "host/app/console_facilities.hpp"
#include "host/app/console_resources.hpp"
#include "host/app/fail_running.hpp"
#include "host/app/window_options.hpp"
#include "host/commands/command_channel.hpp"
#include "host/shell/main_thread.hpp"
#include "host/shell/main_window.hpp"
#include "host/shell/win32/explorer_launcher.hpp"
#include "host/shell/win32/link_opener.hpp"

int main() {
  using namespace tovanel;
  auto config = config::build_host_config();
  if (!config) {
    std::cerr << config.error() << std::endl;
    return 1;
  }
  const auto options = app::window_options(config.value());

  // Page messages arrive only once the message loop runs, by which time the
  // channel below exists.
  std::unique_ptr<commands::CommandChannel> channel;
  shell::MainWindow* window = nullptr;
  auto opened = shell::MainWindow::open(
      options, app::console_resources(), [&channel, &window](std::string_view text) {
        channel->handle(text, [&window](const std::string& script) { window->run_script(script); });
      });
  if (!opened) {
    return app::fail_running(opened.error());
  }
  window = opened.value().get();
  auto facilities = app::console_facilities(config.value(), *window, shell::win32::open_link);
  channel = std::make_unique<commands::CommandChannel>(*facilities, shell::post_to_main,
                                                       shell::win32::explorer_folder_shell());
  auto ran = window->run();
  if (!ran) {
    return app::fail_running(ran.error());
  }
  return 0;
}
