#include "host/http/proxy_bypass.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

#include <curl/curl.h>

#include "host/common/owner.hpp"

namespace tovanel::http {
namespace {

void free_url(CURLU* url) noexcept {
  curl_url_cleanup(url);
}

void free_text(char* text) noexcept {
  curl_free(text);
}

bool is_loopback_ipv4(std::string_view host) {
  std::array<unsigned char, 4> address{};
  const std::string text(host);
  return inet_pton(AF_INET, text.c_str(), address.data()) == 1 && address[0] == 127;
}

bool is_loopback_ipv6(std::string_view host) {
  std::array<unsigned char, 16> address{};
  const std::string text(host);
  if (inet_pton(AF_INET6, text.c_str(), address.data()) != 1) {
    return false;
  }
  constexpr std::array<unsigned char, 16> kLoopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  constexpr std::array<unsigned char, 12> kMapped{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  const bool mapped = std::equal(kMapped.begin(), kMapped.end(), address.begin());
  return address == kLoopback || (mapped && address[12] == 127);
}

} // namespace

bool is_loopback_host(std::string_view host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    return is_loopback_ipv6(host.substr(1, host.size() - 2));
  }
  std::string name(host.ends_with('.') ? host.substr(0, host.size() - 1) : host);
  for (char& c : name) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return name == "localhost" || name.ends_with(".localhost") || is_loopback_ipv4(name);
}

bool is_loopback_url(const char* url) {
  const Owner<CURLU*, &free_url> parsed(curl_url());
  Owner<char*, &free_text> host;
  return parsed && curl_url_set(parsed.get(), CURLUPART_URL, url, 0) == CURLUE_OK &&
         curl_url_get(parsed.get(), CURLUPART_HOST, host.put(), 0) == CURLUE_OK &&
         is_loopback_host(host.get());
}

} // namespace tovanel::http
