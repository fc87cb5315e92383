// console-bridge: serves the console to a browser on 127.0.0.1 for development
// and browser tests, with the same files, facilities and command channel as
// the window.
#include <csignal>
#include <iostream>
#include <memory>

#include <glib-unix.h>

#include "host/app/bridge_arguments.hpp"
#include "host/app/console_commands.hpp"
#include "host/app/console_resources.hpp"
#include "host/common/owner.hpp"
#include "host/facilities/console_modules.hpp"
#include "host/shell/bridge/browser_bridge.hpp"
#include "host/shell/folder_opener.hpp"
#include "host/shell/launcher.hpp"
#include "host/shell/main_thread.hpp"

int main(int argc, char** argv) {
  using namespace tovanel;
  auto port = app::parse_bridge_port(std::vector<std::string>(argv + 1, argv + argc));
  if (!port) {
    std::cerr << "console-bridge: " << port.error() << "\nusage: console-bridge [--port N]"
              << std::endl;
    return 2;
  }
  auto config = config::build_host_config();
  if (!config) {
    std::cerr << "console-bridge: " << config.error() << std::endl;
    return 1;
  }

  // Made before the bridge, so that every message the bridge hands over finds
  // it, and started once the bridge exists: the router answers through it.
  app::ConsoleCommands page_commands;
  auto bridge = shell::BrowserBridge::start(
      port.value(), app::console_resources(),
      [&page_commands](std::string_view text,
                       const std::function<void(const std::string&)>& reply_to) {
        page_commands.handle(text, reply_to);
      });
  if (!bridge) {
    std::cerr << "console-bridge: " << bridge.error() << std::endl;
    return 1;
  }
  page_commands.start(
      [&] { return facilities::console_router(config.value(), *bridge.value(), shell::open_link); },
      shell::post_to_main, shell::desktop_folder_shell());

  const Owner<GMainLoop*, &g_main_loop_unref> owned_loop(g_main_loop_new(nullptr, FALSE));
  GMainLoop* loop = owned_loop.get();
  auto quit = +[](gpointer l) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(l));
    return G_SOURCE_REMOVE;
  };
  g_unix_signal_add(SIGINT, quit, loop);
  g_unix_signal_add(SIGTERM, quit, loop);

  std::cout << "Console at " << bridge.value()->url() << std::endl;
  g_main_loop_run(loop);
  return 0;
}
