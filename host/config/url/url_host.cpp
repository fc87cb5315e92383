/*
 * Turns the host part of a URL into one normal spelling, or gives an error text. A leading "["
 * sends both entry points to the IPv6 parser, whose eight numbers are then written back
 * compressed. Otherwise the special path decodes percent escapes, repairs the UTF-8, maps the name
 * to ASCII, refuses forbidden characters and only then tests for an IPv4 address. Each step works
 * on the result of the one before, so an escaped spelling meets the same checks as a plain one.
 * The opaque path decodes nothing and only escapes bytes.
 */
#include "host/config/url/url_host.hpp"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include <idn2.h>

#include "host/common/utf8.hpp"

namespace tovanel::config {
namespace {

constexpr const char* kInvalidIpv4 = "invalid IPv4 address";
constexpr const char* kInvalidIpv6 = "invalid IPv6 address";
constexpr const char* kInvalidDomainCharacter = "invalid domain character";
constexpr const char* kInvalidIdn = "invalid international domain name";

bool is_forbidden_host_char(unsigned char c) {
  switch (c) {
  case 0x00:
  case '\t':
  case '\n':
  case '\r':
  case ' ':
  case '#':
  case '/':
  case ':':
  case '<':
  case '>':
  case '?':
  case '@':
  case '[':
  case '\\':
  case ']':
  case '^':
  case '|':
    return true;
  default:
    return false;
  }
}

// A "%" is refused only here: a domain has been percent-decoded by now, while an opaque host keeps
// its escapes as written.
bool is_forbidden_domain_char(unsigned char c) {
  return is_forbidden_host_char(c) || c < 0x20 || c == '%' || c == 0x7F;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Gives at least one part, so callers may use back() without a test. "a.b." gives "a", "b" and an
// empty part; empty input gives one empty part.
std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = s.find('.', start);
    parts.push_back(s.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) {
      return parts;
    }
    start = dot + 1;
  }
}

// One part of an IPv4 address in decimal, octal ("0" prefix) or hex ("0x");
// values beyond 32 bits are clamped, since they are refused anyway.
std::optional<std::uint64_t> ipv4_number(std::string_view s) {
  if (s.empty()) {
    return std::nullopt;
  }
  int radix = 10;
  // Prefixes need two characters, so a lone "0" stays decimal. "0x10" is 16, "010" is 8, and "0x"
  // with no digits after it counts as 0.
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    radix = 16;
    s.remove_prefix(2);
  } else if (s.size() >= 2 && s[0] == '0') {
    radix = 8;
    s.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (char c : s) {
    const int d = hex_value(c);
    if (d < 0 || d >= radix) {
      return std::nullopt;
    }
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
    // Clamping after every digit keeps the next product far from 64-bit overflow. The clamped
    // value is one above the largest address, so the limit test in parse_ipv4 still refuses it.
    if (value > 0xFFFFFFFFull) {
      value = 0x100000000ull;
    }
  }
  return value;
}

bool ends_in_a_number(std::string_view host) {
  auto parts = split_dots(host);
  if (parts.back().empty()) {
    if (parts.size() == 1) {
      return false;
    }
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  // An all-digit last part counts even if it is no valid number. "1.09" therefore goes to
  // parse_ipv4 and fails there on the octal 9, instead of passing as a domain.
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) {
    return true;
  }
  return ipv4_number(last).has_value();
}

Result<std::string> parse_ipv4(std::string_view host) {
  auto parts = split_dots(host);
  if (parts.back().empty() && parts.size() > 1) {
    parts.pop_back();
  }
  if (parts.size() > 4) {
    return Error{kInvalidIpv4};
  }
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    const auto n = ipv4_number(part);
    if (!n) {
      return Error{kInvalidIpv4};
    }
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) {
      return Error{kInvalidIpv4};
    }
  }
  // The last number fills all the bytes that the earlier ones leave. "1.2.3" has three parts, so
  // the last may go up to 65535 and the address is 1.2.0.3. With one part the shift is 32, which
  // needs the 64-bit constant.
  const std::uint64_t limit = 1ull << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) {
    return Error{kInvalidIpv4};
  }
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    address += numbers[i] << (8 * (3 - i));
  }
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift > 0) {
      out += '.';
    }
  }
  return out;
}

using Ipv6 = std::array<std::uint16_t, 8>;

std::optional<Ipv6> parse_ipv6(std::string_view s) {
  Ipv6 address{};
  std::size_t piece = 0, p = 0;
  std::optional<std::size_t> compress;
  // Reads past the end give NUL, which matches no colon, dot or digit, so lookahead needs no
  // bounds test.
  const auto at = [&](std::size_t i) { return i < s.size() ? s[i] : '\0'; };
  if (at(p) == ':') {
    if (at(p + 1) != ':') {
      return std::nullopt;
    }
    p += 2;
    // Holds the index of the first piece after the gap. The increment leaves one zero piece for
    // the gap itself, so "::" stands for at least one.
    compress = ++piece;
  }
  while (p < s.size()) {
    if (piece == 8) {
      return std::nullopt;
    }
    // The colon after a piece is consumed with that piece, so a colon found here is the second of
    // a "::". Only one gap is allowed, since two would leave their lengths open.
    if (s[p] == ':') {
      if (compress) {
        return std::nullopt;
      }
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0, length = 0;
    while (length < 4 && p < s.size() && hex_value(s[p]) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_value(s[p]));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      // An embedded IPv4 address fills the last two pieces.
      if (length == 0 || piece > 6) {
        return std::nullopt;
      }
      // The digits just read as hex are given back and read again as decimal.
      p -= length;
      int seen = 0;
      while (p < s.size()) {
        if (seen > 0) {
          if (s[p] != '.' || seen >= 4) {
            return std::nullopt;
          }
          ++p;
        }
        if (!is_digit(at(p))) {
          return std::nullopt;
        }
        int part = -1;
        while (is_digit(at(p))) {
          const int d = s[p] - '0';
          if (part == 0) {
            return std::nullopt; // no leading zeros
          }
          part = part < 0 ? d : part * 10 + d;
          if (part > 255) {
            return std::nullopt;
          }
          ++p;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + part);
        ++seen;
        if (seen == 2 || seen == 4) {
          ++piece;
        }
      }
      if (seen != 4) {
        return std::nullopt;
      }
      break;
    }
    if (at(p) == ':') {
      ++p;
      // Refuses a single colon at the end, as in "1:". In "1::" the second colon is still unread
      // here, so it passes.
      if (p >= s.size()) {
        return std::nullopt;
      }
    } else if (p < s.size()) {
      return std::nullopt;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  if (compress) {
    // Moves the pieces after the gap to the end, last one first so that none is overwritten.
    // "1::2:3" is stored as 1, 0, 2, 3 with compress at 2; two swaps put 3 at index 7 and 2 at
    // index 6, with zeros between.
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const Ipv6& a) {
  // The first longest run of two or more zero pieces is written as "::".
  std::optional<std::size_t> compress;
  std::size_t best = 1;
  for (std::size_t i = 0; i < 8;) {
    std::size_t j = i;
    while (j < 8 && a[j] == 0) {
      ++j;
    }
    if (j - i > best) {
      best = j - i;
      compress = i;
    }
    i = j == i ? i + 1 : j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  for (std::size_t i = 0; i < 8; ++i) {
    if (compress && i == *compress) {
      // The piece before the gap has already written its colon, so one more completes the "::".
      // Only a gap at the start has to write both.
      out += i == 0 ? "::" : ":";
      i += best - 1;
      continue;
    }
    std::string piece;
    // The test for an empty piece makes a zero come out as "0"; other values get no leading zeros.
    for (unsigned v = a[i]; v != 0 || piece.empty(); v >>= 4) {
      piece.insert(piece.begin(), kHex[v & 0xF]);
    }
    out += piece;
    if (i != 7) {
      out += ':';
    }
  }
  return out + "]";
}

Result<std::string> parse_bracketed(std::string_view input) {
  if (input.size() < 2 || input.back() != ']') {
    return Error{kInvalidIpv6};
  }
  const auto address = parse_ipv6(input.substr(1, input.size() - 2));
  if (!address) {
    return Error{kInvalidIpv6};
  }
  return serialize_ipv6(*address);
}

bool needs_idna(std::string_view domain) {
  for (unsigned char c : domain) {
    if (c >= 0x80) {
      return true;
    }
  }
  // A pure ASCII name can still hold an "xn--" label, which goes to the library instead of just
  // being lower-cased. Setting bit 0x20 accepts "XN--" as well.
  for (auto label : split_dots(domain)) {
    if (label.size() >= 4 && (label[0] | 0x20) == 'x' && (label[1] | 0x20) == 'n' &&
        label[2] == '-' && label[3] == '-') {
      return true;
    }
  }
  return false;
}

Result<std::string> domain_to_ascii(const std::string& domain) {
  if (!needs_idna(domain)) {
    std::string out = domain;
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
      }
    }
    return out;
  }
  char* ascii = nullptr;
  // Input is normalised to NFC first. Non-transitional processing keeps letters such as the German
  // sharp s distinct instead of turning them into "ss".
  const int rc = idn2_to_ascii_8z(domain.c_str(), &ascii, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
  if (rc != IDN2_OK || ascii == nullptr) {
    return Error{kInvalidIdn};
  }
  // Copied before the release, because the buffer was allocated by the library and has to go back
  // through idn2_free.
  std::string out(ascii);
  idn2_free(ascii);
  if (out.empty()) {
    return Error{kInvalidIdn};
  }
  return out;
}

} // namespace

Result<std::string> parse_special_host(std::string_view input) {
  if (!input.empty() && input.front() == '[') {
    return parse_bracketed(input);
  }
  const std::string domain = replace_invalid_utf8(percent_decode(input));
  auto ascii = domain_to_ascii(domain);
  if (!ascii) {
    return ascii;
  }
  // Checked after decoding and mapping, since both can bring in ASCII characters that the input
  // did not show: "%2F" has become "/" by now.
  for (unsigned char c : ascii.value()) {
    if (is_forbidden_domain_char(c)) {
      return Error{kInvalidDomainCharacter};
    }
  }
  // Tested on the mapped text, so "0x7F.1" arrives in lower case and comes out as 127.0.0.1.
  if (!ascii.value().empty() && ends_in_a_number(ascii.value())) {
    return parse_ipv4(ascii.value());
  }
  return ascii;
}

Result<std::string> parse_opaque_host(std::string_view input) {
  if (!input.empty() && input.front() == '[') {
    return parse_bracketed(input);
  }
  std::string out;
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : input) {
    // Comes before the escaping, so a tab or line break is an error and not "%09" or "%0A". A "%"
    // passes through unchanged, and existing escapes are not encoded twice.
    if (is_forbidden_host_char(c)) {
      return Error{kInvalidDomainCharacter};
    }
    if (c < 0x20 || c >= 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

} // namespace tovanel::config
