#pragma once
// Scripts on their way to the bridge's browser tabs. Each tab has at most one
// live stream; scripts for a tab without one wait, in order, until it
// reconnects (a reply that comes back after a reload reaches the new page).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>

namespace tovanel::shell {

class ScriptMailbox {
public:
  /// A live stream: `send` writes one script to it, `close` ends it.
  struct Stream {
    std::function<void(const std::string& script)> send;
    std::function<void()> close;
  };

  /// How many scripts wait for one tab at most; older ones are dropped first.
  static constexpr std::size_t kMaxWaiting = 512;

  /// Sends to the tab's stream, or keeps the script until the tab connects.
  void post(const std::string& tab, std::string script);
  /// Posts to every tab the bridge has seen.
  void broadcast(const std::string& script);
  /// Makes `stream` the tab's stream, closing an older one, and sends what
  /// waits. Returns the id to disconnect it with.
  std::uint64_t connect(const std::string& tab, Stream stream);
  /// Forgets the stream `id` when it is still the tab's stream.
  void disconnect(const std::string& tab, std::uint64_t id);

  std::size_t waiting(const std::string& tab) const;

private:
  struct Tab {
    std::uint64_t stream_id = 0; // 0: no live stream
    Stream stream;
    std::deque<std::string> waiting;
  };
  std::map<std::string, Tab> tabs_;
  std::uint64_t next_id_ = 1;
};

} // namespace tovanel::shell
