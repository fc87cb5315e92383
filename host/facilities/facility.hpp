#pragma once
// The base of the facilities that answer on the spot (every module except
// Http): each gives its answer as an Outcome, which the base turns into the
// one reply. Only operations of the module's list (facility_operations.hpp)
// reach `call`; any other is refused.
#include <functional>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/commands/facility.hpp"
#include "host/common/json.hpp"
#include "host/common/result.hpp"
#include "host/config/facility_operations.hpp"

namespace tovanel::facilities {

using Outcome = Result<nlohmann::json>;

/// The reply to an immediate answer: the value, the error text, or for no
/// answer (nullopt: an operation the module does not have) the refusal.
commands::Reply immediate_reply(std::string_view module, std::string_view operation,
                                std::optional<Outcome> outcome);

template <const config::FacilityOperations& Operations>
class ImmediateFacility : public commands::Facility {
public:
  static constexpr const config::FacilityOperations& kOperations = Operations;

  /// The answer to one call, or nullopt when `operation` is not open to the page.
  virtual std::optional<Outcome> call(std::string_view operation,
                                      const nlohmann::json& message) = 0;

  void handle(std::string_view operation, const Json& message, commands::ReplyFn reply) final {
    std::optional<Outcome> outcome;
    if (Operations.has(operation)) {
      // Only Http needs the page's member order; the others take plain JSON.
      outcome = call(operation, nlohmann::json(message));
    }
    reply(immediate_reply(Operations.module, operation, std::move(outcome)));
  }
};

} // namespace tovanel::facilities
