#include "host/shell/bridge_guard.hpp"

#include <array>
#include <cctype>
#include <stdexcept>

#include <sys/random.h>

namespace tovanel::shell {

std::string random_token() {
  std::array<unsigned char, 16> bytes{};
  std::size_t filled = 0;
  // getrandom may deliver fewer bytes than asked for, so each pass continues behind the part
  // already filled. A failure throws, so no token is ever built from the zeroed array.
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
    // The high half comes first: the byte 0x3F becomes "3f".
    token += kHex[b >> 4];
    token += kHex[b & 0xF];
  }
  return token;
}

bool same_token(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  // Collects the differing bits of all positions instead of returning at the first mismatch, which
  // would let the duration tell how many leading characters were right. Equal lengths, checked
  // above, keep b[i] in range.
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

bool is_own_host(std::string_view host, std::uint16_t port) {
  std::string suffix = ":";
  suffix += std::to_string(port);
  // The port is required: with port 8080, "LocalHost:8080" leaves "localhost" and passes, while a
  // bare "localhost" is turned down.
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

} // namespace tovanel::shell
