// winsock2.h must come before windows.h.
#include <winsock2.h>

#include "standin/loader/tests/fake_driver.hpp"

#include <ws2tcpip.h>

#include <chrono>

namespace tovanel::standin {

bool pump_until(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    if (done()) {
      return true;
    }
    ::Sleep(2);
  }
  return done();
}

void pump_briefly() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  pump_until([&] { return std::chrono::steady_clock::now() >= end; });
}

FakeDriver::FakeDriver() : listener_(INVALID_SOCKET), peer_(INVALID_SOCKET) {
  WSADATA data;
  ::WSAStartup(MAKEWORD(2, 2), &data);
  listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at);
  ::listen(listener_, 1);
  int size = sizeof at;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size);
  address_ = "127.0.0.1:" + std::to_string(ntohs(at.sin_port));
  reader_ = std::thread([this] { read(); });
}

FakeDriver::~FakeDriver() {
  hang_up();
  ::closesocket(listener_); // ends an accept still waiting
  reader_.join();
  ::WSACleanup();
}

void FakeDriver::hang_up() {
  std::lock_guard hold(lock_);
  if (peer_ != INVALID_SOCKET) {
    ::shutdown(peer_, SD_BOTH);
  }
}

void FakeDriver::read() {
  SOCKET peer = ::accept(listener_, nullptr, nullptr);
  if (peer == INVALID_SOCKET) {
    return;
  }
  {
    std::lock_guard hold(lock_);
    peer_ = peer;
  }
  std::string pending;
  char buffer[4096];
  for (;;) {
    const int n = ::recv(peer, buffer, sizeof buffer, 0);
    if (n <= 0) {
      break;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      auto line = parse_json(pending.substr(0, end));
      pending.erase(0, end + 1);
      Json message = line ? line.value() : Json{{"unreadable", true}};
      std::unique_lock hold(lock_);
      const auto automatic = automatic_.find(message.value("op", ""));
      if (automatic != automatic_.end() && message.contains("id")) {
        Json answer = automatic->second;
        answer["id"] = message["id"];
        hold.unlock();
        send(answer);
        hold.lock();
      }
      lines_.push_back(std::move(message));
      arrived_.notify_all();
    }
  }
  std::lock_guard hold(lock_);
  ::closesocket(peer);
  peer_ = INVALID_SOCKET;
}

void FakeDriver::answer_automatically(const std::string& op, Json fields) {
  std::lock_guard hold(lock_);
  automatic_[op] = std::move(fields);
}

Json FakeDriver::next() {
  Json line;
  pump_until([&] {
    std::lock_guard hold(lock_);
    if (lines_.empty()) {
      return false;
    }
    line = std::move(lines_.front());
    lines_.pop_front();
    return true;
  });
  return line;
}

bool FakeDriver::quiet() {
  pump_briefly();
  std::lock_guard hold(lock_);
  return lines_.empty();
}

void FakeDriver::send(const Json& message) {
  const std::string line = message.dump() + "\n";
  SOCKET peer;
  {
    std::lock_guard hold(lock_);
    peer = peer_;
  }
  ::send(peer, line.data(), static_cast<int>(line.size()), 0);
}

void FakeDriver::answer(const Json& request, Json fields) {
  fields["id"] = request.at("id");
  send(fields);
}

} // namespace tovanel::standin
