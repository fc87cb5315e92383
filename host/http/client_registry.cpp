/*
 * Decodes a client's settings from the page's message and keeps them under random handles. One
 * mutex guards both the map and the random engine, and lookups hand out copies, so a caller can go
 * on with its settings after the client is dropped.
 */
#include "host/http/client_registry.hpp"

#include "host/common/json_fields.hpp"

namespace tovanel::http {

Result<ClientSettings> decode_client_settings(const Json* options) {
  ClientSettings settings;
  if (options == nullptr || options->is_null()) {
    return settings;
  }
  if (!options->is_object()) {
    return Error{wrong_type("options", *options, "a map")};
  }
  if (auto it = options->find("maxRedirections"); it != options->end() && !it->is_null()) {
    // The type test comes first, so the number is read only from an integer: 2.0 and "2" are
    // refused, 0 and 1000 pass. An unsigned value too large for int64 turns negative and is
    // refused as well.
    if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > 1000) {
      return Error{wrong_type("maxRedirections", *it, "a count from 0 to 1000")};
    }
    settings.max_redirections = static_cast<unsigned>(it->get<std::int64_t>());
  }
  for (auto [name, target] : {std::pair{"connectTimeout", &settings.connect_timeout},
                              std::pair{"readTimeout", &settings.read_timeout}}) {
    auto value = optional_seconds_field(*options, name);
    if (!value) {
      return Error{value.error()};
    }
    if (value.value()) {
      *target = *value.value();
    }
  }
  return settings;
}

std::uint32_t ClientRegistry::create(const ClientSettings& settings) {
  std::lock_guard lock(mutex_);
  std::uint32_t handle = 0;
  // Draws again while the handle is taken, since emplace would keep the old client's settings
  // under it.
  do {
    handle = static_cast<std::uint32_t>(random_());
  } while (clients_.count(handle) != 0);
  clients_.emplace(handle, settings);
  return handle;
}

void ClientRegistry::drop(std::uint32_t handle) {
  std::lock_guard lock(mutex_);
  clients_.erase(handle);
}

std::optional<ClientSettings> ClientRegistry::find(std::uint32_t handle) const {
  std::lock_guard lock(mutex_);
  auto it = clients_.find(handle);
  if (it == clients_.end()) {
    return std::nullopt;
  }
  return it->second;
}

} // namespace tovanel::http
