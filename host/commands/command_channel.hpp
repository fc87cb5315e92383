#pragma once
// The page-to-host command channel: reads each posted message, routes it to a
// facility, the (empty) plugin table or the command table, and answers it
// exactly once with a reply script.
#include <functional>
#include <string>
#include <string_view>

#include "host/commands/facility_interface.hpp"
#include "host/commands/open_directory.hpp"

namespace tovanel::commands {

/// Runs a script in the page the message came from. Main thread only.
using ScriptSink = std::function<void(const std::string& script)>;

/// Runs a task on the main thread; callable from any thread.
using MainThreadPoster = std::function<void(std::function<void()>)>;

class CommandChannel {
public:
  CommandChannel(FacilityDispatcher& facilities, MainThreadPoster post_to_main,
                 FolderShell folders);

  /// Handles one message on the main thread. An unreadable message writes its
  /// error to the page's console and gets no reply; every other message gets
  /// exactly one reply script through `page`, facility replies after being
  /// moved back to the main thread.
  void handle(std::string_view text, const ScriptSink& page);

private:
  FacilityDispatcher& facilities_;
  MainThreadPoster post_to_main_;
  FolderShell folders_;
};

} // namespace tovanel::commands
