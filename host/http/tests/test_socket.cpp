/*
 * Implements the socket calls twice, for Winsock and for POSIX, so that the server code needs no
 * platform checks. The main difference is how a blocked poll is woken: POSIX polls an eventfd
 * beside the listener, whereas Winsock connects to the listener itself, so the accept loop must
 * recognise that connection by its stop flag.
 */
#include "host/http/tests/test_socket.hpp"

#include <mutex>

namespace tovanel::http::testing {

#ifdef _WIN32

void start_sockets() {
  static std::once_flag once;
  std::call_once(once, [] {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
  });
}

void close_socket(SocketHandle s) {
  ::closesocket(s);
}

SocketHandle stream_socket() {
  return ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
}

SocketHandle accept_connection(SocketHandle listener) {
  return ::accept(listener, nullptr, nullptr);
}

void set_receive_timeout(SocketHandle s, int seconds) {
  // Winsock takes this timeout as a DWORD in milliseconds, so 5 seconds become 5000; POSIX takes a
  // `timeval`.
  const DWORD ms = static_cast<DWORD>(seconds) * 1000;
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
}

void reset_on_close(SocketHandle s) {
  // Linger switched on with a time of zero makes the close discard unsent data and send a reset.
  const linger hard{1, 0};
  ::setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
}

void set_reuse_address(SocketHandle) {
  // SO_REUSEADDR on Windows lets another socket steal a bound port; only
  // ephemeral ports are bound here, so nothing is needed.
}

// Winsock has no eventfd: a connection to the listener itself wakes the poll.
Waker::Waker() = default;

void Waker::wake(std::uint16_t port) {
  const SocketOwner s(stream_socket());
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::connect(s.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
}

#else

void start_sockets() {}

void close_socket(SocketHandle s) {
  ::close(s);
}

SocketHandle stream_socket() {
  // Setting close-on-exec in the same call leaves no moment in which another thread could start a
  // child that inherits the socket.
  return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

SocketHandle accept_connection(SocketHandle listener) {
  return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

void set_receive_timeout(SocketHandle s, int seconds) {
  timeval limit{seconds, 0};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

void reset_on_close(SocketHandle s) {
  const linger hard{1, 0};
  ::setsockopt(s, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
}

void set_reuse_address(SocketHandle s) {
  const int one = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
}

Waker::Waker() : handle_(::eventfd(0, EFD_CLOEXEC)) {}

void Waker::wake(std::uint16_t) {
  // An eventfd takes writes of eight bytes, hence the 64-bit type. Nothing here reads the counter
  // back, so the handle stays readable after one wake.
  const std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(handle_.get(), &one, sizeof one);
}

#endif

} // namespace tovanel::http::testing
