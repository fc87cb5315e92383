#pragma once
// The driver's side of the stand-in's wire, played by a test: listens on
// loopback, records each line the stand-in sends, and answers chosen
// operations at once from its own thread (those the stand-in waits for
// while holding the program's thread).
#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "host/common/json.hpp"

namespace tovanel::standin {

/// Runs the calling thread's message loop until `done` or ten seconds.
bool pump_until(const std::function<bool()>& done);
/// Runs the calling thread's message loop for a short while.
void pump_briefly();

class FakeDriver {
public:
  FakeDriver();
  ~FakeDriver();
  FakeDriver(const FakeDriver&) = delete;
  FakeDriver& operator=(const FakeDriver&) = delete;

  /// "127.0.0.1:PORT".
  std::string address() const { return address_; }
  /// Answers every later request with this op with {id, ...fields}.
  void answer_automatically(const std::string& op, Json fields);
  /// The next line from the stand-in, running the message loop while it
  /// waits; null after ten seconds without one.
  Json next();
  /// True when no line is waiting after a short turn of the message loop.
  bool quiet();
  void send(const Json& message);
  void answer(const Json& request, Json fields);
  /// Ends the connection, as a driver whose browser went away.
  void hang_up();

private:
  void read();

  // SOCKETs; winsock2.h stays out of this header.
  std::uintptr_t listener_;
  std::uintptr_t peer_;
  std::string address_;
  std::thread reader_;
  std::mutex lock_;
  std::condition_variable arrived_;
  std::deque<Json> lines_;
  std::map<std::string, Json> automatic_;
};

} // namespace tovanel::standin
