#include "host/config/url/glob_pattern.hpp"

#include <algorithm>

namespace tovanel::config {
namespace {

// UTF-8 to code points; a byte that starts no valid sequence stands for itself.
std::u32string code_points(std::string_view s) {
  std::u32string out;
  out.reserve(s.size()); // never more code points than bytes: one allocation
  for (std::size_t i = 0; i < s.size();) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t n = b0 < 0x80         ? 1
                    : (b0 >> 5) == 6  ? 2
                    : (b0 >> 4) == 14 ? 3
                    : (b0 >> 3) == 30 ? 4
                                      : 0;
    char32_t c = n == 1 ? b0 : n == 2 ? (b0 & 0x1F) : n == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    bool ok = n != 0 && i + n <= s.size();
    for (std::size_t k = 1; ok && k < n; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      ok = (b & 0xC0) == 0x80;
      c = (c << 6) | (b & 0x3F);
    }
    if (!ok) {
      out.push_back(b0);
      ++i;
    } else {
      out.push_back(c);
      i += n;
    }
  }
  return out;
}

bool is_separator(char32_t c) {
  return c == U'/' || c == U'\\';
}

bool in_ranges(const std::vector<GlobPattern::Range>& ranges, char32_t c) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [c](const auto& r) { return r.first <= c && c <= r.last; });
}

std::vector<GlobPattern::Range> parse_set(std::u32string_view s) {
  std::vector<GlobPattern::Range> ranges;
  for (std::size_t i = 0; i < s.size();) {
    if (i + 2 < s.size() && s[i + 1] == U'-') {
      ranges.push_back({s[i], s[i + 2]});
      i += 3;
    } else {
      ranges.push_back({s[i], s[i]});
      ++i;
    }
  }
  return ranges;
}

GlobPattern::Token make_token(GlobPattern::Token::Kind kind, char32_t ch = 0,
                              std::vector<GlobPattern::Range> ranges = {}) {
  return {kind, ch, std::move(ranges)};
}

} // namespace

Result<GlobPattern> GlobPattern::compile(std::string_view pattern) {
  const std::u32string p = code_points(pattern);
  GlobPattern glob;
  auto& tokens = glob.tokens_;
  for (std::size_t i = 0; i < p.size();) {
    const char32_t c = p[i];
    if (c == U'?') {
      tokens.push_back(make_token(Token::AnyChar));
      ++i;
    } else if (c == U'*') {
      const std::size_t start = i;
      while (i < p.size() && p[i] == U'*') {
        ++i;
      }
      const std::size_t count = i - start;
      if (count > 2) {
        return Error{"wildcards are either regular `*` or recursive `**`"};
      }
      if (count == 1) {
        tokens.push_back(make_token(Token::AnyRun));
        continue;
      }
      const bool starts_segment = start == 0 || is_separator(p[start - 1]);
      const bool ends_segment = i == p.size() || is_separator(p[i]);
      if (!starts_segment || !ends_segment) {
        return Error{"recursive wildcards must form a single path component"};
      }
      if (i < p.size()) {
        ++i; // the separator belongs to the `**`
      }
      if (tokens.empty() || tokens.back().kind != Token::AnySegments) {
        tokens.push_back(make_token(Token::AnySegments));
      }
    } else if (c == U'[') {
      // The first character after "[" or "[!" belongs to the set, even "]".
      const bool negated = i + 1 < p.size() && p[i + 1] == U'!';
      const std::size_t first = i + (negated ? 2 : 1);
      const std::size_t close = p.find(U']', first + 1);
      if (close == std::u32string::npos) {
        return Error{"invalid range pattern"};
      }
      tokens.push_back(make_token(negated ? Token::Outside : Token::Within, 0,
                                  parse_set(std::u32string_view(p).substr(first, close - first))));
      i = close + 1;
    } else {
      tokens.push_back(make_token(Token::Literal, c));
      ++i;
    }
  }
  return glob;
}

bool GlobPattern::matches(std::string_view text) const {
  const std::u32string t = code_points(text);
  // reach[i]: the tokens so far can match exactly t[0, i).
  std::vector<char> reach(t.size() + 1, 0), next(t.size() + 1, 0);
  reach[0] = 1;
  for (const auto& token : tokens_) {
    std::fill(next.begin(), next.end(), 0);
    const auto first = std::find(reach.begin(), reach.end(), 1);
    if (first == reach.end()) {
      return false;
    }
    const std::size_t from = static_cast<std::size_t>(first - reach.begin());
    switch (token.kind) {
    case Token::AnyRun:
      std::fill(next.begin() + static_cast<std::ptrdiff_t>(from), next.end(), 1);
      break;
    case Token::AnySegments:
      next = reach;
      for (std::size_t j = from + 1; j <= t.size(); ++j) {
        if (is_separator(t[j - 1])) {
          next[j] = 1;
        }
      }
      break;
    default:
      for (std::size_t i = from; i < t.size(); ++i) {
        if (!reach[i]) {
          continue;
        }
        const char32_t c = t[i];
        const bool ok = token.kind == Token::AnyChar   ? true
                        : token.kind == Token::Literal ? c == token.ch
                        : token.kind == Token::Within  ? in_ranges(token.ranges, c)
                                                       : !in_ranges(token.ranges, c);
        if (ok) {
          next[i + 1] = 1;
        }
      }
    }
    std::swap(reach, next);
  }
  return reach[t.size()] != 0;
}

} // namespace tovanel::config
