#include "host/shell/bridge/bridge_guard.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

#include <sys/random.h>

namespace tovanel::shell {

std::string random_token() {
  std::array<unsigned char, 16> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0) {
      throw std::runtime_error("no random source for the bridge token");
    }
    filled += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 0xF];
  }
  return token;
}

bool same_token(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

bool is_own_host(std::string_view host, std::uint16_t port) {
  std::string suffix = ":";
  suffix += std::to_string(port);
  if (!host.ends_with(suffix)) {
    return false;
  }
  std::string name(host.substr(0, host.size() - suffix.size()));
  for (char& c : name) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return name == "127.0.0.1" || name == "localhost";
}

bool is_tab_id(std::string_view id) {
  if (id.empty() || id.size() > 64) {
    return false;
  }
  for (char c : id) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') {
      return false;
    }
  }
  return true;
}

std::string token_cookie_name(std::uint16_t port) {
  return "tovanel_bridge_" + std::to_string(port);
}

std::string token_cookie(std::uint16_t port, std::string_view token, std::string_view path) {
  std::string cookie = token_cookie_name(port);
  cookie.append("=").append(token).append("; Path=").append(path);
  cookie.append("; HttpOnly; SameSite=Strict");
  return cookie;
}

std::vector<std::string_view> cookie_values(std::string_view cookie_header, std::string_view name) {
  std::vector<std::string_view> values;
  while (!cookie_header.empty()) {
    const auto end = cookie_header.find(';');
    std::string_view pair = cookie_header.substr(0, end);
    cookie_header =
        end == std::string_view::npos ? std::string_view{} : cookie_header.substr(end + 1);
    while (!pair.empty() && pair.front() == ' ') {
      pair.remove_prefix(1);
    }
    if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=') {
      values.push_back(pair.substr(name.size() + 1));
    }
  }
  return values;
}

std::string without_token(std::string_view query) {
  std::string kept;
  while (!query.empty()) {
    const auto end = query.find('&');
    const std::string_view part = query.substr(0, end);
    query = end == std::string_view::npos ? std::string_view{} : query.substr(end + 1);
    if (part.empty() || part == "token" || part.starts_with("token=")) {
      continue;
    }
    if (!kept.empty()) {
      kept += '&';
    }
    kept.append(part);
  }
  return kept;
}

std::optional<Refusal> refuse_request(const RequestHead& head, std::uint16_t port,
                                      std::string_view token, const BridgePaths& paths) {
  // A page of another site that reaches us under a rebound host name gets
  // nothing here, not even the page's files.
  if (!head.host || !is_own_host(*head.host, port)) {
    return Refusal{403, "Forbidden: unknown Host"};
  }
  const bool command = head.path == paths.command;
  const bool events = head.path == paths.events;
  const bool own = command || events || head.path == paths.token;
  const bool method_fits = command ? head.method == "POST"
                           : own   ? head.method == "GET"
                                   : head.method == "GET" || head.method == "HEAD";
  if (!method_fits) {
    return Refusal{405, "Method Not Allowed"};
  }
  // Any local program can reach the port; only the browser that opened the
  // printed address holds the cookie. Each cookie of the name is compared:
  // a bogus one that another local page set must not hide the real one.
  const bool has_cookie = std::any_of(head.cookie_tokens.begin(), head.cookie_tokens.end(),
                                      [&](std::string_view t) { return same_token(t, token); });
  const bool wrong_printed_address =
      !head.query_token.empty() && !same_token(head.query_token, token);
  if (own ? !has_cookie : wrong_printed_address) {
    return Refusal{403, "Forbidden: open the address the console bridge printed"};
  }
  if (command || events) {
    // EventSource cannot send headers: its token comes in the query.
    if (!same_token(command ? head.header_token : head.query_token, token)) {
      return Refusal{403, "Forbidden: missing or wrong token"};
    }
    if (!is_tab_id(head.tab)) {
      return Refusal{400, "Bad Request: missing or malformed tab id"};
    }
  }
  if (command) {
    if (head.chunked) {
      return Refusal{411, "Length Required"};
    }
    if (head.content_length > kMaxCommandBody) {
      return Refusal{413, "Payload Too Large: a command message is at most 1 MiB"};
    }
  } else if (head.chunked || head.content_length > 0) {
    return Refusal{413, "Payload Too Large: this request takes no body"};
  }
  return std::nullopt;
}

} // namespace tovanel::shell
