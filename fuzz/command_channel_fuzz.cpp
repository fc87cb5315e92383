// Any text as one web message, through the command channel and the facility
// router as the console wires them. The channel must not crash, must answer a
// readable message exactly once (with a script that calls one of its two
// handles) and an unreadable one never (only a console error), and every
// reply script must be plain ASCII JSON-in-JavaScript.
//
// Nothing leaves the process: the allowlist is empty (no HTTP request gets
// past it), no link is opened, and the Files facility works inside a
// scratch folder.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/headless_host.hpp"
#include "fuzz/scratch_folder.hpp"
#include "host/commands/command_channel.hpp"
#include "host/commands/command_message.hpp"
#include "host/commands/tests/read_script_value.hpp"
#include "host/config/host_config.hpp"
#include "host/facilities/console_modules.hpp"

namespace {

using namespace tovanel;
using json = tovanel::Json;

facilities::FacilitySettings settings(const std::filesystem::path& data) {
  auto nothing = config::HttpAllowlist::compile({});
  return {std::move(nothing.value()),
          data,
          "Silvanode.Desktop",
          "TovanelAgent",
          config::console_config_texts().version,
          std::regex("^https?://"),
          config::facility_table()};
}

Result<void> no_link(const std::string&) {
  return {};
}

// Folders are looked at and shown nowhere: a fuzzed path never reaches a desktop.
const commands::FolderShell no_folders{
    commands::PathStyle::Posix, [](const std::string&) { return commands::PathKind::Missing; },
    [](const std::string&) -> Result<void> { return {}; }};

// The main loop's queue: facilities answer from their workers, so replies
// arrive from other threads, some time after the message was handed over.
class MainQueue {
public:
  void post(std::function<void()> task) {
    {
      const std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
  }

  // Runs the next task, waiting up to `wait` for one; false when none came.
  bool run_next(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    if (!ready_.wait_for(lock, wait, [this] { return !tasks_.empty(); })) {
      return false;
    }
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    return true;
  }

private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
};

[[noreturn]] void fail(const std::string& what, std::string_view input) {
  std::fprintf(stderr, "%s\ninput: %.*s\n", what.c_str(), static_cast<int>(input.size()),
               input.data());
  std::abort();
}

bool plain_ascii(const std::string& s) {
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b > 0x7E) {
      return false;
    }
  }
  return true;
}

// The value a reply script passes to window["_{handle}"], if it is one.
std::optional<json> reply_value(const std::string& script, std::uint32_t handle) {
  const std::string head = "(function(){var f=window[\"_" + std::to_string(handle) +
                           "\"];if(typeof f===\"function\"){f(";
  const std::string tail = ");}else{console.warn(";
  const auto end = script.rfind(tail);
  if (!script.starts_with(head) || end == std::string::npos || end < head.size()) {
    return std::nullopt;
  }
  auto value = commands::read_script_value(script.substr(head.size(), end - head.size()));
  return value ? std::optional<json>(json(*value)) : std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const hostile::ScratchFolder folder;
  // Compiled once (the pattern is a std::regex); each input gets a fresh
  // router from a copy, so no state carries over from one input to the next.
  static const facilities::FacilitySettings prepared = settings(folder.data());
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  hostile::HeadlessHost window;
  facilities::FacilityRouter router = facilities::console_router(prepared, window, no_link);
  MainQueue main_queue;
  commands::CommandChannel channel(
      router, [&](std::function<void()> task) { main_queue.post(std::move(task)); }, no_folders);
  std::vector<std::string> scripts;
  channel.handle(text, [&](const std::string& script) { scripts.push_back(script); });
  // Facility replies come back through the main loop: wait for the first
  // (a generous bound: only a message left unanswered reaches it), then run
  // whatever else is already queued, where a second reply would show.
  while (scripts.empty() && main_queue.run_next(std::chrono::seconds(10))) {
  }
  while (main_queue.run_next(std::chrono::milliseconds(0))) {
  }

  for (const auto& script : scripts) {
    if (!plain_ascii(script)) {
      fail("a script with bytes outside printable ASCII: " + script, text);
    }
  }
  const auto message = commands::parse_command_message(text);
  if (!message) {
    if (scripts.size() != 1 || !scripts[0].starts_with("console.error(")) {
      fail("an unreadable message must only write a console error", text);
    }
  } else {
    if (scripts.size() != 1) {
      fail(std::to_string(scripts.size()) + " replies to one message", text);
    }
    auto value = reply_value(scripts[0], message.value().callback);
    if (!value) {
      value = reply_value(scripts[0], message.value().error);
    }
    if (!value || value->is_discarded()) {
      fail("not a reply script for the message's handles: " + scripts[0], text);
    }
  }
  folder.restore_data();
  return 0;
}
