#pragma once
// Which hosts a request reaches without a proxy. The proxy variables of the
// environment apply to every host but the loopback ones: a proxy reads
// "localhost" as itself, and the Agent's traffic on this machine has no
// business leaving it. Browsers keep loopback off their proxies the same way.
#include <optional>
#include <string>
#include <string_view>

namespace tovanel::http {

/// The loopback hosts, as libcurl's no-proxy list names them.
inline constexpr std::string_view kLoopbackHosts = "localhost,127.0.0.0/8,::1";

/// The no-proxy list to give libcurl (which then no longer reads "no_proxy"
/// itself): the loopback hosts followed by `user_list`, the environment's
/// own list, when there is one. A user list of "*" (no proxy for any host)
/// stays "*": libcurl honours it only as the whole list.
std::string no_proxy_list(std::optional<std::string_view> user_list);

/// The environment's no-proxy list as libcurl would read it: "no_proxy",
/// else "NO_PROXY".
std::optional<std::string> environment_no_proxy();

} // namespace tovanel::http
