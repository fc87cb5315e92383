/*
 * Serves scripted HTTP answers on a loopback port, with one accepting thread and one thread per
 * connection. The constructor binds and listens before it starts the acceptor, which hands each
 * accepted socket to a worker running `serve`: read a request, record it, call the handler, write
 * the answer, end the connection. `mutex_` guards the recorded requests and the worker list and
 * also backs the condition variable that cuts pauses short. Shutdown relies on an order: raise the
 * flag, wake the pauses and the poll, join the acceptor, then join the workers.
 */
#include "host/http/tests/loopback_server.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "host/http/tests/test_socket.hpp"

namespace tovanel::http::testing {
namespace {

// The size check comes first because `std::equal` with three iterators would otherwise read past a
// shorter `b`. The casts matter because `std::tolower` is undefined for negative `char` values.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Port 0 lets the system choose a free port. The owner closes the socket if a step throws; on
// success `release` passes that duty to the caller.
SocketHandle bound_socket(std::uint16_t port) {
  start_sockets();
  SocketOwner fd(stream_socket());
  if (!fd) {
    throw std::runtime_error("socket failed");
  }
  set_reuse_address(fd.get());
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    throw std::runtime_error("bind failed");
  }
  return fd.release();
}

std::uint16_t local_port(SocketHandle fd) {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  return ntohs(addr.sin_port);
}

bool write_all(SocketHandle fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto n = ::send(fd, bytes.data(), static_cast<int>(bytes.size()), kNoSignal);
    if (n <= 0) {
      return false;
    }
    // `send` may take only part of the bytes, so the loop goes on with the rest: 10 bytes of which
    // 4 were sent leave 6.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads one request: the head up to the blank line, then content-length bytes.
std::optional<ReceivedRequest> read_request(SocketHandle fd) {
  std::string data;
  char buf[4096];
  std::size_t head_end = std::string::npos;
  // The whole buffer is searched again after each read, so a blank line split between two reads is
  // still found.
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    const auto n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      return std::nullopt;
    }
    data.append(buf, static_cast<std::size_t>(n));
  }
  ReceivedRequest req;
  std::string_view head(data.data(), head_end);
  auto line_end = head.find("\r\n");
  const std::string_view request_line = head.substr(0, line_end);
  const auto sp1 = request_line.find(' ');
  const auto sp2 = request_line.find(' ', sp1 + 1);
  req.method = std::string(request_line.substr(0, sp1));
  req.target = std::string(request_line.substr(sp1 + 1, sp2 - sp1 - 1));
  while (line_end != std::string_view::npos) {
    // Steps over the line just handled and its CRLF. The head ends before the blank line, so the
    // last header has no CRLF: `line_end` becomes npos, `substr` takes the remainder, and the loop
    // ends after it.
    head.remove_prefix(line_end + 2);
    line_end = head.find("\r\n");
    const std::string_view line = head.substr(0, line_end);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) {
      continue;
    }
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') {
      value.remove_prefix(1);
    }
    req.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  // A read can run past the head, so the body starts with what is already buffered. With the blank
  // line found at 40, it begins at 44.
  req.body = data.substr(head_end + 4);
  const std::size_t length = std::stoul(req.header("content-length").value_or("0"));
  while (req.body.size() < length) {
    const auto n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      // A client that closes or falls silent early still yields a request, with the shorter body.
      break;
    }
    req.body.append(buf, static_cast<std::size_t>(n));
  }
  return req;
}

} // namespace

std::vector<std::string> ReceivedRequest::values(std::string_view name) const {
  std::vector<std::string> out;
  for (const auto& [n, v] : headers) {
    if (same_name(n, name)) {
      out.push_back(v);
    }
  }
  return out;
}

std::optional<std::string> ReceivedRequest::header(std::string_view name) const {
  auto all = values(name);
  if (all.empty()) {
    return std::nullopt;
  }
  return all.front();
}

Answer http_answer(int status, std::string body,
                   std::vector<std::pair<std::string, std::string>> headers) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " Answer\r\n";
  for (const auto& [name, value] : headers) {
    out += name + ": " + value + "\r\n";
  }
  out += "content-length: " + std::to_string(body.size()) + "\r\nconnection: close\r\n\r\n";
  out += body;
  return Answer(std::move(out));
}

LoopbackServer::LoopbackServer(Handler handler) : handler_(std::move(handler)) {
  listen_fd_.reset(bound_socket(0));
  ::listen(listen_fd_.get(), 128);
  // The port is read back from the bound socket, and the thread starts last so that `accept_loop`
  // finds a listening socket.
  port_ = local_port(listen_fd_.get());
  acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
  stopping_ = true;
  {
    // Taking the lock keeps the notification from falling between a pause's check of `stopping_`
    // and its wait, where it would be lost.
    std::lock_guard lock(mutex_);
    stop_cv_.notify_all();
  }
  waker_.wake(port_);
  acceptor_.join();
  // No lock is needed here: the acceptor, the only thread that changes `workers_`, has been
  // joined. Holding it would deadlock with a worker that still has to record its request.
  for (auto& w : workers_) {
    w.thread.join();
  }
}

std::string LoopbackServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<ReceivedRequest> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackServer::accept_loop() {
  while (!stopping_) {
    pollfd fds[2] = {{listen_fd_.get(), POLLIN, 0}, {waker_.handle(), POLLIN, 0}};
    // Without a waker handle only the listener is polled; `fds[1].revents` then keeps its initial
    // 0, and the check below stays false.
    const std::size_t count = waker_.handle() == kNoSocket ? 1 : 2;
    if (poll_sockets(fds, count, -1) < 0 || (fds[1].revents & POLLIN) != 0) {
      return;
    }
    const SocketHandle fd = accept_connection(listen_fd_.get());
    if (fd == kNoSocket) {
      continue;
    }
    if (stopping_) { // the waker's own connection
      close_socket(fd);
      return;
    }
    ++connections_;
    std::lock_guard lock(mutex_);
    // Only workers whose `done` is set are joined. They set it after `serve` has returned, so they
    // no longer need `mutex_`, and joining them under the lock cannot deadlock.
    std::erase_if(workers_, [](Worker& w) {
      if (!w.done->load()) {
        return false;
      }
      w.thread.join();
      return true;
    });
    auto done = std::make_shared<std::atomic<bool>>(false);
    workers_.push_back({std::thread([this, fd, done] {
                          serve(fd);
                          *done = true;
                        }),
                        done});
  }
}

void LoopbackServer::pause(std::chrono::milliseconds span) {
  std::unique_lock lock(mutex_);
  stop_cv_.wait_for(lock, span, [this] { return stopping_.load(); });
}

void LoopbackServer::serve(SocketHandle fd) {
  const SocketOwner owned(fd);
  set_receive_timeout(fd, 5); // a client that never finishes its request does not hold the test
  if (auto req = read_request(fd)) {
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(*req);
    }
    // The handler runs outside the lock, so handlers of several connections may run at the same
    // time and may call `requests()`.
    const Answer answer = handler_(*req);
    if (write_all(fd, answer.bytes) && answer.pause.count() > 0) {
      pause(answer.pause);
    }
    if (answer.drip.count() == 0 && !stopping_) {
      write_all(fd, answer.after_pause);
    }
    // One byte per write, with a pause after each. Stopping the server or a failed write ends the
    // drip.
    for (std::size_t i = 0; answer.drip.count() > 0 && i < answer.after_pause.size(); ++i) {
      if (stopping_ || !write_all(fd, answer.after_pause.substr(i, 1))) {
        break;
      }
      pause(answer.drip);
    }
    if (answer.reset) {
      reset_on_close(fd);
    } else {
      ::shutdown(fd, kShutWrite);
      // Closing with unread input can make the system send a reset, which could cost the client
      // the answer. The loop ends when the client closes or the receive timeout passes.
      char drain[256]; // let the client read everything before the close
      while (::recv(fd, drain, sizeof drain, 0) > 0) {
      }
    }
  }
}

// The owner closes the socket on return, after the port number has been read.
std::uint16_t closed_port() {
  const SocketOwner fd(bound_socket(0));
  return local_port(fd.get());
}

} // namespace tovanel::http::testing
