/*
 * Keeps a queue and at most one live stream per tab name: post sends or queues, connect replaces
 * the stream and empties the queue in order, and disconnect returns the tab to queuing.
 */
#include "host/shell/bridge/script_mailbox.hpp"

namespace tovanel::shell {

void ScriptMailbox::post(const std::string& tab, std::string script) {
  Tab& t = tabs_[tab];
  if (t.stream_id != 0) {
    t.stream.send(script);
    return;
  }
  if (t.waiting.size() == kMaxWaiting) {
    t.waiting.pop_front();
  }
  t.waiting.push_back(std::move(script));
}

void ScriptMailbox::broadcast(const std::string& script) {
  for (auto& [name, tab] : tabs_) {
    post(name, script);
  }
}

std::uint64_t ScriptMailbox::connect(const std::string& tab, Stream stream) {
  Tab& t = tabs_[tab];
  if (t.stream_id != 0) {
    // Moved out and its id cleared before close runs, so calls made from inside close no longer
    // find the old stream.
    Stream old = std::move(t.stream);
    t.stream_id = 0;
    old.close();
  }
  t.stream_id = next_id_++;
  t.stream = std::move(stream);
  while (!t.waiting.empty()) {
    std::string script = std::move(t.waiting.front());
    t.waiting.pop_front();
    t.stream.send(script);
  }
  return t.stream_id;
}

void ScriptMailbox::disconnect(const std::string& tab, std::uint64_t id) {
  auto it = tabs_.find(tab);
  // A late end of stream 1 must not drop stream 2, which has replaced it.
  if (it != tabs_.end() && it->second.stream_id == id) {
    it->second.stream_id = 0;
    it->second.stream = {};
  }
}

std::size_t ScriptMailbox::waiting(const std::string& tab) const {
  auto it = tabs_.find(tab);
  return it == tabs_.end() ? 0 : it->second.waiting.size();
}

} // namespace tovanel::shell
