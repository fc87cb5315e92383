#pragma once
// Semantic versions ("MAJOR.MINOR.PATCH[-pre.release][+build]").
#include <cstdint>
#include <string>
#include <string_view>

#include "host/common/result.hpp"

namespace tovanel::config {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release; // empty when none
  std::string build;       // empty when none

  bool operator==(const SemanticVersion&) const = default;
};

/// Numbers without leading zeros; pre-release and build identifiers
/// non-empty, of [0-9A-Za-z-], numeric pre-release identifiers without
/// leading zeros. Fails with "`{text}` is not a semantic version".
Result<SemanticVersion> parse_semantic_version(std::string_view text);

std::string to_string(const SemanticVersion& version);

} // namespace tovanel::config
