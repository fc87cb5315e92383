#pragma once
// What keeps other local pages and rebound host names away from the browser
// bridge: a per-start secret and the bridge's own Host names.
#include <cstdint>
#include <string>
#include <string_view>

namespace tovanel::shell {

/// 32 hex digits from the system's cryptographic random source.
std::string random_token();

/// Compares two secrets in time that does not depend on where they differ.
bool same_token(std::string_view a, std::string_view b);

/// True when a request's Host header names the bridge itself:
/// "127.0.0.1:{port}" or "localhost:{port}" (any case).
bool is_own_host(std::string_view host, std::uint16_t port);

/// True for the tab ids the bridge page makes: 1 to 64 letters, digits or "-".
bool is_tab_id(std::string_view id);

} // namespace tovanel::shell
