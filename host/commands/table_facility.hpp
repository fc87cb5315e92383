#pragma once
// The one base of the facility modules. A module is its operation table
// (operation_table.hpp: `Module` gives `static Operations operations()`, one
// row an operation, its handler beside its name) and the style in which its
// rows answer:
//   - on the spot: the row's handler gives the Outcome, replied at once;
//   - through the worker pool: the handler gives Work, which the module's
//     workers run (`Module::post(Work, ReplyFn)`), replied from there.
// A module whose rows all answer on the spot has handlers that give an
// Outcome (`Row` = Outcome); one with workers has handlers that give an
// Answer, either of the two, row by row.
//
// The module sees only operations of its table: the router refuses every
// other one before it, and each module's table is held at compile time to
// the configuration's list of its open operations (facility_operations.hpp).
// An operation outside the table is the caller's fault: std::logic_error.
#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "host/commands/facility_interface.hpp"
#include "host/commands/operation_table.hpp"
#include "host/common/json.hpp"
#include "host/common/result.hpp"

namespace tovanel::commands {

/// A call's answer: the value for the page, or the error text.
using Outcome = Result<Json>;

/// The reply that carries an answer: the value or the error text.
Reply reply_of(Outcome outcome);

/// A call's answer worked out on one of the module's workers. With a deadline,
/// a call still waiting for a worker then is answered by `expired` instead, and
/// `run` never runs.
struct Work {
  std::function<Outcome()> run;
  std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt;
  std::function<Outcome()> expired = nullptr;
};

/// What a row of a module with workers gives: its answer now, or its Work.
using Answer = std::variant<Outcome, Work>;

template <class Module, class Row = Outcome> class TableFacility : public Facility {
  static_assert(std::is_same_v<Row, Outcome> || std::is_same_v<Row, Answer>);

public:
  using Handler = Row (*)(Module& module, const Json& message);
  using Operations = std::span<const Operation<Handler>>;

  /// The answer to one call, worked out on the calling thread (Work included,
  /// its deadline aside): what tests and fuzz targets read.
  Outcome answer(std::string_view operation, const Json& message) {
    Row row = (*handler_of(operation))(self(), message);
    if constexpr (std::is_same_v<Row, Outcome>) {
      return row;
    } else if (Outcome* now = std::get_if<Outcome>(&row)) {
      return std::move(*now);
    } else {
      return std::get<Work>(row).run();
    }
  }

  /// Answers exactly once: at once, or later from one of the module's workers.
  void handle(std::string_view operation, const Json& message, ReplyFn reply) final {
    Row row = (*handler_of(operation))(self(), message);
    if constexpr (std::is_same_v<Row, Outcome>) {
      reply(reply_of(std::move(row)));
    } else if (Outcome* now = std::get_if<Outcome>(&row)) {
      reply(reply_of(std::move(*now)));
    } else {
      self().post(std::get<Work>(std::move(row)), std::move(reply));
    }
  }

private:
  static const Handler* handler_of(std::string_view operation) {
    const Handler* handler = find_operation(Module::operations(), operation);
    if (handler == nullptr) {
      throw std::logic_error("no operation `" + std::string(operation) + "` to answer");
    }
    return handler;
  }

  Module& self() { return static_cast<Module&>(*this); }
};

} // namespace tovanel::commands
