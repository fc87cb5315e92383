#pragma once
// How many bytes a connected socket has received so far, as the system counts
// them: every byte, whether or not it completes a header line or a body write.
#include <cstdint>
#include <optional>

#include <curl/curl.h>

namespace tovanel::http {

/// The socket's received byte count, or nullopt where the system does not
/// report it (the caller then counts only what libcurl reports).
std::optional<std::uint64_t> received_bytes(curl_socket_t socket);

} // namespace tovanel::http
