#pragma once
// A small HTTP server on 127.0.0.1 for the tests and benchmarks of the HTTP
// facility. It answers each connection once with whatever bytes the handler
// gives, so well-formed, malformed, slow and reset answers are all possible.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "host/http/tests/test_socket.hpp"

namespace tovanel::http::testing {

struct ReceivedRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers; // as sent, in order
  std::string body;

  /// Every value of the header (name compared case-insensitively), in order.
  std::vector<std::string> values(std::string_view name) const;
  /// The first value of the header, if any.
  std::optional<std::string> header(std::string_view name) const;
};

struct Answer {
  explicit Answer(std::string first = {}, std::chrono::milliseconds silence = {},
                  std::string then = {}, bool end_with_reset = false)
      : bytes(std::move(first)), pause(silence), after_pause(std::move(then)),
        reset(end_with_reset) {}

  std::string bytes;                  // written first
  std::chrono::milliseconds pause{0}; // then a silence (cut short when the server stops)
  std::string after_pause;            // then these bytes
  bool reset = false;                 // end with a reset instead of an orderly close
  std::chrono::milliseconds drip{0};  // when set, after_pause goes a byte at a time, this apart
};

using Handler = std::function<Answer(const ReceivedRequest&)>;

/// A complete answer with content-length and "connection: close".
Answer http_answer(int status, std::string body,
                   std::vector<std::pair<std::string, std::string>> headers = {});

class LoopbackServer {
public:
  explicit LoopbackServer(Handler handler);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::uint16_t port() const { return port_; }
  /// "http://127.0.0.1:{port}{path}"
  std::string url(std::string_view path) const;
  /// Requests read so far, in arrival order.
  std::vector<ReceivedRequest> requests() const;
  /// Connections accepted so far.
  std::size_t connections() const { return connections_; }

private:
  void accept_loop();
  void serve(SocketHandle fd);
  void pause(std::chrono::milliseconds span);

  Handler handler_;
  SocketOwner listen_fd_; // closed once the threads that use it are joined
  Waker waker_;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> connections_{0};
  mutable std::mutex mutex_;
  std::condition_variable stop_cv_;
  std::vector<ReceivedRequest> requests_;
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Worker> workers_; // finished ones are joined as new ones start
  std::thread acceptor_;
};

/// A port on 127.0.0.1 that nothing listens on: bound, then closed again.
std::uint16_t closed_port();

} // namespace tovanel::http::testing
