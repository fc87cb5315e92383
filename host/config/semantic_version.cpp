/*
 * Parses a version by cutting it from the right: first the build part, then the pre-release, and
 * last the three numbers that remain. Each cut leaves `rest` shorter for the next step, so the
 * order matters. to_string puts the same parts back together with their marks.
 */
#include "host/config/semantic_version.hpp"

#include <optional>

namespace tovanel::config {
namespace {

bool all_digits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Gives nullopt for an empty text, a non-digit, a leading zero ("0" itself is fine) or a value
// above 64 bits.
std::optional<std::uint64_t> number(std::string_view s) {
  if (!all_digits(s) || (s.size() > 1 && s.front() == '0')) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (char c : s) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, as unsigned overflow would wrap silently. At 1844674407370955161 a
    // next digit 5 gives exactly UINT64_MAX and passes; a 6 lowers the limit to
    // 1844674407370955160 and fails.
    if (value > (UINT64_MAX - digit) / 10) {
      return std::nullopt;
    }
    value = value * 10 + digit;
  }
  return value;
}

// Dot-separated identifiers of [0-9A-Za-z-], none empty; numeric ones
// without leading zeros when `numeric_rule` is set (pre-release).
bool identifiers(std::string_view s, bool numeric_rule) {
  for (;;) {
    const std::size_t dot = s.find('.');
    const std::string_view id = s.substr(0, dot);
    if (id.empty() ||
        id.find_first_not_of("0123456789"
                             "abcdefghijklmnopqrstuvwxyz"
                             "ABCDEFGHIJKLMNOPQRSTUVWXYZ-") != std::string_view::npos) {
      return false;
    }
    if (numeric_rule && all_digits(id) && id.size() > 1 && id.front() == '0') {
      return false;
    }
    if (dot == std::string_view::npos) {
      return true;
    }
    s.remove_prefix(dot + 1);
  }
}

} // namespace

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  Error error{"`"};
  error.text += text;
  error.text += "` is not a semantic version";
  SemanticVersion version;
  std::string_view rest = text;
  // The build part goes first because it may itself contain "-": in "1.2.3+a-b" a search for the
  // dash first would take "b" for a pre-release. A "+" with nothing after it fails, since
  // identifiers refuses an empty text.
  if (const std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
    version.build = rest.substr(plus + 1);
    if (!identifiers(version.build, false)) {
      return error;
    }
    rest = rest.substr(0, plus);
  }
  if (const std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
    version.pre_release = rest.substr(dash + 1);
    if (!identifiers(version.pre_release, true)) {
      return error;
    }
    rest = rest.substr(0, dash);
  }
  std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t dot = rest.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) {
      return error; // two dots exactly
    }
    const auto value = number(rest.substr(0, dot));
    if (!value) {
      return error;
    }
    *parts[i] = *value;
    rest.remove_prefix(dot == std::string_view::npos ? rest.size() : dot + 1);
  }
  return version;
}

// An empty pre-release or build means there was none, so its mark is left out too.
std::string to_string(const SemanticVersion& v) {
  std::string out = std::to_string(v.major);
  out += '.';
  out += std::to_string(v.minor);
  out += '.';
  out += std::to_string(v.patch);
  if (!v.pre_release.empty()) {
    out += '-';
    out += v.pre_release;
  }
  if (!v.build.empty()) {
    out += '+';
    out += v.build;
  }
  return out;
}

} // namespace tovanel::config
