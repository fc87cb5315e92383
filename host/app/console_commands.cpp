#include "host/app/console_commands.hpp"

#include <utility>

namespace tovanel::app {

ConsoleCommands::~ConsoleCommands() {
  // Explicitly, in this order: destroying an optional's value leaves it
  // engaged, and handle() must find the channel gone while the router ends.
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
