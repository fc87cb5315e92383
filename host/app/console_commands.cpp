#include "host/app/console_commands.hpp"

#include <utility>

namespace tovanel::app {

ConsoleCommands::~ConsoleCommands() {
  // Emptied here, while both members still live, so that handle() reads a
  // defined "no channel" while the router ends (after a member's destructor
  // has run, reading it is undefined).
  channel_.reset();
  router_.reset();
}

void ConsoleCommands::start(const RouterMaker& make_router, commands::MainThreadPoster post_to_main,
                            commands::FolderShell folders) {
  if (channel_) {
    return;
  }
  // Made in place: the router is neither copied nor moved.
  router_.reset(new facilities::FacilityRouter(make_router()));
  channel_.emplace(*router_, std::move(post_to_main), std::move(folders));
}

void ConsoleCommands::handle(std::string_view text, const commands::ScriptSink& page) {
  if (channel_) {
    channel_->handle(text, page);
  }
}

} // namespace tovanel::app
