#pragma once
// The few socket calls the loopback server needs, the same on POSIX and
// Winsock: a handle type, closing, waking a blocked accept loop, and the
// options whose argument types differ.
#include <cstddef>
#include <cstdint>

#include "host/common/owner.hpp"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace tovanel::http::testing {

#ifdef _WIN32
using SocketHandle = SOCKET;
inline constexpr SocketHandle kNoSocket = INVALID_SOCKET;
inline constexpr int kNoSignal = 0; // Winsock raises no SIGPIPE
inline constexpr int kShutWrite = SD_SEND;
inline int poll_sockets(pollfd* fds, std::size_t n, int timeout) {
  return ::WSAPoll(fds, static_cast<ULONG>(n), timeout);
}
#else
using SocketHandle = int;
inline constexpr SocketHandle kNoSocket = -1;
inline constexpr int kNoSignal = MSG_NOSIGNAL;
inline constexpr int kShutWrite = SHUT_WR;
inline int poll_sockets(pollfd* fds, std::size_t n, int timeout) {
  return ::poll(fds, static_cast<nfds_t>(n), timeout);
}
#endif

/// Starts the socket library once per process (Winsock); nothing on POSIX.
void start_sockets();
void close_socket(SocketHandle s);
inline SocketHandle no_socket() {
  return kNoSocket;
}
/// A socket, closed when it goes.
using SocketOwner = Owner<SocketHandle, &close_socket, &no_socket>;
/// A stream socket that is not inherited by child processes.
SocketHandle stream_socket();
SocketHandle accept_connection(SocketHandle listener);
void set_receive_timeout(SocketHandle s, int seconds);
/// Makes the next close send a reset instead of an orderly shutdown.
void reset_on_close(SocketHandle s);
void set_reuse_address(SocketHandle s);

/// Something a blocked poll on `listener` wakes up for, at `port` on 127.0.0.1.
class Waker {
public:
  Waker();
  /// The handle to poll beside the listener, or kNoSocket when waking goes
  /// through the listener itself.
  SocketHandle handle() const { return handle_.get(); }
  void wake(std::uint16_t port);

private:
  SocketOwner handle_;
};

} // namespace tovanel::http::testing
