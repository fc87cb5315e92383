#pragma once
// What a window does when its page's process fails. A page that crashed once
// is loaded again from the start page (its state is gone anyway), so a till
// keeps its console; a second failure within a minute of the last one ends
// the run with that failure's line, since a page that keeps failing will not
// recover by reloading. A renderer reported unresponsive again and again for
// 30 s counts as a failure too. Both windows keep this one rule; the clock is
// passed in.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace tovanel::shell {

/// How the page's process ended.
enum class PageProcessEnd { crashed, out_of_memory };

/// What the window does next: nothing, load the start page again, or end
/// the run. `line` is set unless the window carries on: the run's error when
/// it ends, the diagnostic the window writes when it loads the page again.
struct PageFailureAction {
  enum Step { carry_on, reload, end_run } step = carry_on;
  std::string line;
  bool operator==(const PageFailureAction&) const = default;
};

class PageFailureRule {
public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  /// A failure this soon after the last one ends the run.
  static constexpr std::chrono::seconds kRepeatWindow{60};
  /// Reports of an unresponsive renderer over this long make a failure; a
  /// report longer than this after the previous one starts a new stretch
  /// (the renderer answered in between, or no one would have stopped
  /// reporting).
  static constexpr std::chrono::seconds kUnresponsiveLimit{30};

  explicit PageFailureRule(Clock now) : now_(std::move(now)) {}

  /// The page's process ended under it.
  PageFailureAction process_ended(PageProcessEnd why);
  /// One report that the page's process does not answer.
  PageFailureAction unresponsive();
  /// The page's process answers again.
  void responsive() { stretch_.reset(); }

private:
  PageFailureAction failed(std::string failure);

  struct Stretch {
    std::chrono::steady_clock::time_point first;
    std::chrono::steady_clock::time_point last;
  };
  Clock now_;
  std::optional<std::chrono::steady_clock::time_point> last_failure_;
  std::optional<Stretch> stretch_; // of unresponsive reports
};

} // namespace tovanel::shell
