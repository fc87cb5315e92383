/*
 * Asks the Linux kernel for a connection's TCP statistics and picks out the received byte count.
 */
#include "host/http/received_bytes.hpp"

#if defined(__linux__)
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace tovanel::http {

std::optional<std::uint64_t> received_bytes(curl_socket_t socket) {
#if defined(__linux__)
  tcp_info info{};
  socklen_t size = sizeof(info);
  // The kernel sets size to what it filled in, so a kernel whose structure ends before this field
  // gives nullopt, not a misleading 0.
  if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
      size >= offsetof(tcp_info, tcpi_bytes_received) + sizeof(info.tcpi_bytes_received)) {
    return info.tcpi_bytes_received;
  }
#else
  (void)socket;
#endif
  return std::nullopt;
}

} // namespace tovanel::http
