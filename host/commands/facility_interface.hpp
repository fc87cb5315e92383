#pragma once
// The seam between the command channel and the host's facilities (HTTP and the
// others the page may call). Facility messages arrive on the channel as
//   {"cmd":"__facility","callback":N,"error":M,"module":"Http","message":{...}}
// and are handed to one FacilityDispatcher, which finds the module's Facility
// and hands it the operation (the message's `cmd`) once the configuration
// opens it. Modules are built on table_facility.hpp.
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "host/common/json.hpp"

namespace tovanel::commands {

/// The outcome of one call: a value for the page's success function, or an
/// error value (normally a text) for its error function.
struct Reply {
  bool ok = true;
  Json value;

  static Reply success(Json v = nullptr) { return {true, std::move(v)}; }
  static Reply failure(std::string text) { return {false, Json(std::move(text))}; }
};

/// Called exactly once per call. May be called from any thread: the channel
/// moves it back to the main thread before it touches the page.
using ReplyFn = std::function<void(Reply)>;

/// Name that marks facility messages on the channel.
inline constexpr const char* kFacilityCommand = "__facility";

/// One module the page may call (Http, Fs, ...).
class Facility {
public:
  virtual ~Facility() = default;
  /// Answers one call of `operation`, one the module has, exactly once
  /// through `reply`, at once or later from any thread.
  virtual void handle(std::string_view operation, const Json& message, ReplyFn reply) = 0;
};

/// Routes each facility message of the channel to its module.
class FacilityDispatcher {
public:
  virtual ~FacilityDispatcher() = default;
  /// Runs on the main thread; long work goes to a worker and replies from there.
  virtual void dispatch(const std::string& module, const Json& message, ReplyFn reply) = 0;
};

} // namespace tovanel::commands
