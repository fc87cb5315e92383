#pragma once
// Test-only WebView2 stand-in (never shipped): the line-based JSON connection
// to the driver process that stands behind the web view.
//
// One link per environment. A reader thread receives the driver's lines;
// every answer and event is handed to the thread that opened the link,
// through a message-only window of that thread, so the program sees
// WebView2's threading: callbacks on the creating thread, from its message
// loop, never inside the call that caused them.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "host/common/json.hpp"

namespace tovanel::standin {

class DriverLink : public std::enable_shared_from_this<DriverLink> {
public:
  /// Called with the driver's answer: its fields, or an "error" member.
  using Answer = std::function<void(const Json& answer)>;
  /// Called with each event of the driver, and with {"event":"linkClosed"}
  /// once the connection ends.
  using EventSink = std::function<void(const Json& event)>;

  /// Connects to "127.0.0.1:PORT" from the calling thread; fails with the
  /// connection's error as an HRESULT (E_INVALIDARG for a bad address).
  static HRESULT open(const std::string& address, std::shared_ptr<DriverLink>* out);
  ~DriverLink();
  DriverLink(const DriverLink&) = delete;
  DriverLink& operator=(const DriverLink&) = delete;

  /// Sends `message` with a new id; `answer` runs later on the opening
  /// thread (with an "error" member if the link ends first).
  void request(Json message, Answer answer);
  /// Sends `message` with a new id and waits up to `timeout` for its answer,
  /// without running anything else meanwhile. nullopt: no answer came.
  std::optional<Json> call(Json message, std::chrono::milliseconds timeout);
  /// Sends a message that needs no answer.
  void send(const Json& message);
  /// Runs `task` later on the opening thread; safe from any thread.
  void post(std::function<void()> task);
  void set_event_sink(EventSink sink) { sink_ = std::move(sink); }

private:
  DriverLink(std::uintptr_t socket, HWND window);
  void read_lines();
  void take_line(const std::string& line);
  void run_posted();
  void link_closed();
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l);

  std::uintptr_t socket_; // a SOCKET; winsock2.h stays out of this header
  HWND window_;
  std::thread reader_;
  std::atomic<bool> stopping_{false};
  std::mutex send_lock_;
  int next_id_ = 1;               // the opening thread only
  std::map<int, Answer> waiting_; // the opening thread only
  EventSink sink_;

  std::mutex lock_; // guards what follows
  std::deque<std::function<void()>> posted_;
  std::set<int> called_; // ids `call` waits for
  std::map<int, Json> call_answers_;
  bool closed_ = false;
  std::condition_variable answered_;
};

/// "error" of an answer, or "" when it succeeded.
std::string answer_error(const Json& answer);

} // namespace tovanel::standin
