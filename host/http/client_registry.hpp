#pragma once
// The HTTP clients the page has created: a map from a random handle to the
// client's settings. A client holds no connection, only settings.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <unordered_map>

#include "host/common/json.hpp"
#include "host/common/result.hpp"

namespace tovanel::http {

struct ClientSettings {
  unsigned max_redirections = 5;
  std::chrono::milliseconds connect_timeout{30000};
  std::chrono::milliseconds read_timeout{30000}; // longest wait for the next bytes
};

/// Decodes the optional `options` of "createClient": `maxRedirections` (a count),
/// `connectTimeout` and `readTimeout` (seconds). Absent or null options give the defaults.
Result<ClientSettings> decode_client_settings(const Json* options);

/// Safe to use from any thread; the lock is held only for the map operation.
class ClientRegistry {
public:
  std::uint32_t create(const ClientSettings& settings);
  void drop(std::uint32_t handle);
  std::optional<ClientSettings> find(std::uint32_t handle) const;

private:
  mutable std::mutex mutex_;
  std::unordered_map<std::uint32_t, ClientSettings> clients_;
  std::mt19937 random_{std::random_device{}()};
};

} // namespace tovanel::http
