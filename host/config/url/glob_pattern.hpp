#pragma once
// Glob patterns over whole texts, as used for URL allowlists.
#include <string>
#include <string_view>
#include <vector>

#include "host/common/result.hpp"

namespace tovanel::config {

/// `?` one character; `*` any run, "/" included; `[abc]`, `[a-z]` one
/// character of the set, `[!abc]` one outside it; `**` standing as a whole
/// segment (after "/" or "\" or at the start, before one or at the end) any
/// run that is empty or ends just after a "/" or "\". Case-sensitive; the
/// whole text must match. Characters are Unicode code points of UTF-8 text.
class GlobPattern {
public:
  /// Fails with a short reason for `***`, `**` inside a segment, or a `[`
  /// without its `]`.
  static Result<GlobPattern> compile(std::string_view pattern);
  bool matches(std::string_view text) const;

  struct Range {
    char32_t first, last;
  };
  struct Token {
    enum Kind { Literal, AnyChar, AnyRun, AnySegments, Within, Outside } kind;
    char32_t ch = 0;           // Literal
    std::vector<Range> ranges; // Within, Outside
  };

private:
  std::vector<Token> tokens_;
};

} // namespace tovanel::config
