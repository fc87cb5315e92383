#pragma once
// One of the page's facilities that answers on the spot (everything except Http).
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/common/result.hpp"

namespace tovanel::facilities {

using Outcome = Result<nlohmann::json>;

class Facility {
public:
  virtual ~Facility() = default;
  /// The answer to one call, or nullopt when `operation` is not open to the page.
  virtual std::optional<Outcome> call(std::string_view operation,
                                      const nlohmann::json& message) = 0;
};

} // namespace tovanel::facilities
