#pragma once
// The base of the facilities that answer on the spot (every module except
// Http; Files answers with the same table from its own workers). A module names its operations in
// one table (operation_table.hpp), each row's handler giving its answer as an Outcome, which the
// base turns into the one reply. The table is also what the module has: the router refuses every
// other operation before the module sees it.
//
// `Message` is the form the handlers read: plain JSON, or the page's own
// (member order kept) for a module that passes on what the page sent.
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "host/commands/facility_interface.hpp"
#include "host/commands/operation_table.hpp"
#include "host/common/json.hpp"
#include "host/common/result.hpp"

namespace tovanel::facilities {

using Outcome = Result<nlohmann::json>;

/// The reply to an immediate answer: the value or the error text.
commands::Reply immediate_reply(Outcome outcome);

/// `Module` gives `static Operations operations()`, its table.
template <class Module, class Message = nlohmann::json>
class ImmediateFacility : public commands::Facility {
public:
  using Answer = Outcome (*)(Module& module, const Message& message);
  using Operations = std::span<const commands::Operation<Answer>>;

  bool has(std::string_view operation) const final {
    return commands::find_operation(Module::operations(), operation) != nullptr;
  }

  /// The answer to one call of an operation the module has.
  Outcome answer(std::string_view operation, const Message& message) {
    const Answer* answer = commands::find_operation(Module::operations(), operation);
    if (answer == nullptr) {
      throw std::logic_error("no operation `" + std::string(operation) + "` to answer");
    }
    return (*answer)(static_cast<Module&>(*this), message);
  }

  void handle(std::string_view operation, const Json& message, commands::ReplyFn reply) override {
    if constexpr (std::is_same_v<Message, Json>) {
      reply(immediate_reply(answer(operation, message)));
    } else {
      reply(immediate_reply(answer(operation, Message(message))));
    }
  }
};

} // namespace tovanel::facilities
