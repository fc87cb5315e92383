// SIO_TCP_INFO and TCP_INFO_v0 came with Windows 10 1703; declared only for
// that version and later. Older systems answer the call with an error.
#ifndef NTDDI_VERSION
#define NTDDI_VERSION 0x0A000003 // NTDDI_WIN10_RS2
#endif

#include "host/http/received_bytes.hpp"

#include <winsock2.h>
// winsock2.h first
#include <mstcpip.h>

namespace tovanel::http {

std::optional<std::uint64_t> received_bytes(curl_socket_t socket) {
  DWORD version = 0;
  TCP_INFO_v0 info{};
  DWORD size = 0;
  if (::WSAIoctl(socket, SIO_TCP_INFO, &version, sizeof(version), &info, sizeof(info), &size,
                 nullptr, nullptr) == 0 &&
      size >= sizeof(info)) {
    return static_cast<std::uint64_t>(info.BytesIn);
  }
  return std::nullopt;
}

} // namespace tovanel::http
