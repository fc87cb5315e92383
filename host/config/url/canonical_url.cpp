#include "host/config/url/canonical_url.hpp"

#include <array>
#include <optional>
#include <vector>

#include "host/common/utf8.hpp"
#include "host/config/url/url_host.hpp"

namespace tovanel::config {
namespace {

constexpr const char* kRelative = "relative URL without a base";
constexpr const char* kEmptyHost = "empty host";
constexpr const char* kInvalidPort = "invalid port number";

// A set of ASCII characters to percent-encode; control bytes and every byte
// from 0x7F up are always encoded.
class EncodeSet {
public:
  constexpr EncodeSet(std::string_view extra) {
    for (char c : extra) {
      bits_[static_cast<unsigned char>(c)] = true;
    }
  }
  constexpr EncodeSet with(std::string_view extra) const {
    EncodeSet s = *this;
    for (char c : extra) {
      s.bits_[static_cast<unsigned char>(c)] = true;
    }
    return s;
  }
  constexpr bool contains(unsigned char c) const { return c < 0x20 || c >= 0x7F || bits_[c]; }

private:
  std::array<bool, 128> bits_{};
};

constexpr EncodeSet kFragmentSet{" \"<>`"};
constexpr EncodeSet kQuerySet{" \"#<>"};
constexpr EncodeSet kSpecialQuerySet = kQuerySet.with("'");
constexpr EncodeSet kPathSet = kQuerySet.with("?^`{}");
constexpr EncodeSet kUserinfoSet = kPathSet.with("/:;=@[\\]|");

void encode_into(std::string& out, std::string_view s, const EncodeSet& set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : s) {
    if (set.contains(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
}

std::optional<int> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") {
    return 80;
  }
  if (scheme == "https" || scheme == "wss") {
    return 443;
  }
  if (scheme == "ftp") {
    return 21;
  }
  return std::nullopt;
}

bool is_special(std::string_view scheme) {
  return scheme == "file" || default_port(scheme);
}

bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) {
      return false;
    }
  }
  return true;
}

// "." and "%2e" (any case) count as single-dot segments, as in browsers.
bool is_single_dot(std::string_view s) {
  return s == "." || iequals(s, "%2e");
}
bool is_double_dot(std::string_view s) {
  return s == ".." || iequals(s, ".%2e") || iequals(s, "%2e.") || iequals(s, "%2e%2e");
}

// Leading/trailing C0 controls and spaces are dropped; tabs and line breaks
// are removed everywhere. Invalid UTF-8 becomes U+FFFD first.
std::string clean_input(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) {
    text.remove_prefix(1);
  }
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) {
    text.remove_suffix(1);
  }
  std::string out;
  for (char c : replace_invalid_utf8(text)) {
    if (c != '\t' && c != '\n' && c != '\r') {
      out += c;
    }
  }
  return out;
}

struct Parsed {
  std::string scheme;
  std::string username, password;
  std::optional<std::string> host;
  std::optional<int> port;
  std::vector<std::string> path; // segments of a hierarchical path
  std::optional<std::string> opaque_path;
  std::optional<std::string> query, fragment;
};

// Splits the authority of `rest` off into `url`; `rest` keeps path, query
// and fragment.
std::optional<Error> parse_authority(Parsed& url, std::string_view& rest, bool special) {
  const std::size_t end = rest.find_first_of(special ? "/\\?#" : "/?#");
  std::string_view authority = rest.substr(0, end);
  rest.remove_prefix(authority.size());

  // Everything before the last "@" is user information.
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    const std::string_view userinfo = authority.substr(0, at);
    const std::size_t colon = userinfo.find(':');
    encode_into(url.username, userinfo.substr(0, colon), kUserinfoSet);
    if (colon != std::string_view::npos) {
      encode_into(url.password, userinfo.substr(colon + 1), kUserinfoSet);
    }
    authority.remove_prefix(at + 1);
    if (authority.empty()) {
      return Error{kEmptyHost};
    }
  }

  std::size_t colon = std::string_view::npos;
  bool in_brackets = false;
  for (std::size_t i = 0; i < authority.size(); ++i) {
    if (authority[i] == '[') {
      in_brackets = true;
    } else if (authority[i] == ']') {
      in_brackets = false;
    } else if (authority[i] == ':' && !in_brackets) {
      colon = i;
      break;
    }
  }
  const std::string_view host_text = authority.substr(0, colon);
  if (host_text.empty() && (special || colon != std::string_view::npos)) {
    return Error{kEmptyHost};
  }
  auto host = special ? parse_special_host(host_text) : parse_opaque_host(host_text);
  if (!host) {
    return Error{host.error()};
  }
  url.host = std::move(host.value());

  if (colon != std::string_view::npos) {
    const std::string_view digits = authority.substr(colon + 1);
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) {
      return Error{kInvalidPort};
    }
    if (!digits.empty()) {
      long port = 0;
      for (char c : digits) {
        port = port * 10 + (c - '0');
        if (port > 65535) {
          return Error{kInvalidPort};
        }
      }
      if (default_port(url.scheme) != static_cast<int>(port)) {
        url.port = static_cast<int>(port);
      }
    }
  }
  return std::nullopt;
}

// Hierarchical path: split into segments, dot segments resolved, each
// segment percent-encoded. `path` starts after the first "/" (if any).
void parse_path(Parsed& url, std::string_view path, bool special) {
  const char* separators = special ? "/\\" : "/";
  for (;;) {
    const std::size_t end = path.find_first_of(separators);
    const bool last = end == std::string_view::npos;
    const std::string_view segment = path.substr(0, end);
    if (is_double_dot(segment)) {
      if (!url.path.empty()) {
        url.path.pop_back();
      }
      if (last) {
        url.path.emplace_back();
      }
    } else if (is_single_dot(segment)) {
      if (last) {
        url.path.emplace_back();
      }
    } else {
      std::string encoded;
      encode_into(encoded, segment, kPathSet);
      url.path.push_back(std::move(encoded));
    }
    if (last) {
      return;
    }
    path.remove_prefix(end + 1);
  }
}

std::string serialize(const Parsed& url) {
  // Appended piece by piece: "x" + string temporaries trip GCC 12's -Wrestrict.
  std::string out = url.scheme;
  out += ':';
  if (url.host) {
    out += "//";
    if (!url.username.empty() || !url.password.empty()) {
      out += url.username;
      if (!url.password.empty()) {
        out += ':';
        out += url.password;
      }
      out += '@';
    }
    out += *url.host;
    if (url.port) {
      out += ':';
      out += std::to_string(*url.port);
    }
  }
  if (url.opaque_path) {
    out += *url.opaque_path;
  } else {
    // Without a host, a path starting with an empty segment would read back
    // as an authority.
    if (!url.host && url.path.size() > 1 && url.path.front().empty()) {
      out += "/.";
    }
    for (const auto& segment : url.path) {
      out += '/';
      out += segment;
    }
  }
  if (url.query) {
    out += '?';
    out += *url.query;
  }
  if (url.fragment) {
    out += '#';
    out += *url.fragment;
  }
  return out;
}

bool is_scheme_char(char c) {
  return is_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

} // namespace

Result<std::string> canonical_url(std::string_view text) {
  const std::string input = clean_input(text);
  std::string_view rest = input;

  std::size_t colon = 0;
  while (colon < rest.size() && is_scheme_char(rest[colon])) {
    ++colon;
  }
  if (rest.empty() || !is_alpha(rest.front()) || colon >= rest.size() || rest[colon] != ':') {
    return Error{kRelative};
  }

  Parsed url;
  for (char c : rest.substr(0, colon)) {
    url.scheme += lower(c);
  }
  rest.remove_prefix(colon + 1);
  const bool special = is_special(url.scheme);

  // The fragment and then the query are cut off first: neither takes part in
  // the structure of what comes before.
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment.emplace();
    encode_into(*url.fragment, rest.substr(hash + 1), kFragmentSet);
    rest = rest.substr(0, hash);
  }

  if (special || rest.starts_with("/")) {
    if (const std::size_t q = rest.find('?'); q != std::string_view::npos) {
      url.query.emplace();
      encode_into(*url.query, rest.substr(q + 1), special ? kSpecialQuerySet : kQuerySet);
      rest = rest.substr(0, q);
    }
  }

  const auto is_slash = [&](char c) { return c == '/' || (special && c == '\\'); };
  if (url.scheme == "file") {
    // file URLs carry no user information or port; "localhost" means none.
    std::string_view host_text;
    if (rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1])) {
      rest.remove_prefix(2);
      const std::size_t end = rest.find_first_of("/\\");
      host_text = rest.substr(0, end);
      rest.remove_prefix(host_text.size());
    }
    auto host = parse_special_host(host_text);
    if (!host) {
      return host;
    }
    url.host = host.value() == "localhost" ? "" : host.value();
  } else if (special) {
    // Any run of slashes (either kind) leads to the authority.
    while (!rest.empty() && is_slash(rest.front())) {
      rest.remove_prefix(1);
    }
    if (auto error = parse_authority(url, rest, true)) {
      return *error;
    }
  } else if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    if (auto error = parse_authority(url, rest, false)) {
      return *error;
    }
  } else if (!rest.starts_with("/")) {
    // An opaque path, as in "mailto:": only the query is split off.
    if (const std::size_t q = rest.find('?'); q != std::string_view::npos) {
      url.query.emplace();
      encode_into(*url.query, rest.substr(q + 1), kQuerySet);
      rest = rest.substr(0, q);
    }
    url.opaque_path.emplace();
    encode_into(*url.opaque_path, rest, EncodeSet{""});
    return serialize(url);
  }

  if (!rest.empty() && is_slash(rest.front())) {
    rest.remove_prefix(1);
  } else if (rest.empty() && !special) {
    return serialize(url); // "foo://host" keeps an empty path
  }
  parse_path(url, rest, special);
  return serialize(url);
}

} // namespace tovanel::config
