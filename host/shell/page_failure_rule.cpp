#include "host/shell/page_failure_rule.hpp"

namespace tovanel::shell {

PageFailureAction PageFailureRule::process_ended(PageProcessEnd why) {
  return failed(why == PageProcessEnd::out_of_memory
                    ? "the web view's process exceeded its memory limit"
                    : "the web view's process crashed");
}

PageFailureAction PageFailureRule::unresponsive() {
  const auto now = now_();
  if (!stretch_ || now - stretch_->last > kUnresponsiveLimit) {
    stretch_ = Stretch{now, now};
  }
  stretch_->last = now;
  if (now - stretch_->first < kUnresponsiveLimit) {
    return {};
  }
  return failed("the web view's process stopped responding");
}

PageFailureAction PageFailureRule::failed(std::string failure) {
  const auto now = now_();
  stretch_.reset(); // the reload gives a new renderer a fresh stretch
  if (last_failure_ && now - *last_failure_ < kRepeatWindow) {
    return {PageFailureAction::end_run, std::move(failure)};
  }
  last_failure_ = now;
  return {PageFailureAction::reload, failure + ": loading the console's page again"};
}

} // namespace tovanel::shell
