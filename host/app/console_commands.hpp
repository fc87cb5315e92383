#pragma once
// The console's command side, owned in one place: the facility router and the
// command channel that routes the page's messages to it. The channel holds a
// reference to the router, so it is made after the router and destroyed
// before it. A program makes one before its window (or bridge), so that every
// page message the window hands over finds it, and starts it once the window
// exists, since the router's modules answer through the window.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "host/commands/command_channel.hpp"
#include "host/commands/open_directory.hpp"
#include "host/facilities/facility_router.hpp"

namespace tovanel::app {

class ConsoleCommands {
public:
  /// Builds the router (facilities::console_router, or a test's own).
  using RouterMaker = std::function<facilities::FacilityRouter()>;

  ConsoleCommands() = default;
  ConsoleCommands(const ConsoleCommands&) = delete;
  ConsoleCommands& operator=(const ConsoleCommands&) = delete;
  /// The channel goes first: a message that arrives while the router ends
  /// (from a module's last reply) is dropped, never dispatched into it.
  ~ConsoleCommands();

  /// Makes the router, then the channel over it; once only.
  void start(const RouterMaker& make_router, commands::MainThreadPoster post_to_main,
             commands::FolderShell folders);

  /// Hands one page message to the channel (commands::CommandChannel::handle).
  /// Before start and once the owner is ending there is no channel to answer
  /// it: the message is dropped.
  void handle(std::string_view text, const commands::ScriptSink& page);

private:
  std::unique_ptr<facilities::FacilityRouter> router_;
  std::optional<commands::CommandChannel> channel_; // after router_: refers to it
};

} // namespace tovanel::app
