#include "host/shell/page_failure_rule.hpp"

#include <gtest/gtest.h>

#include <span>
#include <vector>

namespace tovanel::shell {
namespace {

using std::chrono::seconds;
using Step = PageFailureAction::Step;

// One event the window reports, at a time in seconds from the start.
struct Event {
  int at;
  enum { crash, memory, hang, answers } what;
};

struct Case {
  const char* name;
  std::vector<Event> events;
  std::vector<Step> steps; // one per event; `answers` gives carry_on
  std::string line;        // the last step's
};

std::vector<Step> replay(const std::vector<Event>& events, std::string* failure) {
  std::chrono::steady_clock::time_point now{};
  PageFailureRule rule([&now] { return now; });
  std::vector<Step> steps;
  for (const Event& e : events) {
    now = std::chrono::steady_clock::time_point{} + seconds(e.at);
    PageFailureAction action;
    switch (e.what) {
    case Event::crash:
      action = rule.process_ended(PageProcessEnd::crashed);
      break;
    case Event::memory:
      action = rule.process_ended(PageProcessEnd::out_of_memory);
      break;
    case Event::hang:
      action = rule.unresponsive();
      break;
    case Event::answers:
      rule.responsive();
      break;
    }
    EXPECT_EQ(action.step != Step::carry_on, !action.line.empty());
    *failure = action.line;
    steps.push_back(action.step);
  }
  return steps;
}

void expect_cases(std::span<const Case> cases) {
  for (const Case& c : cases) {
    std::string failure;
    EXPECT_EQ(replay(c.events, &failure), c.steps) << c.name;
    EXPECT_EQ(failure, c.line) << c.name;
  }
}

TEST(PageFailureRule, OneFailureReloadsAndASecondWithinAMinuteEndsTheRun) {
  const Case cases[] = {
      {"one crash reloads",
       {{0, Event::crash}},
       {Step::reload},
       "the web view's process crashed: loading the console's page again"},
      {"a second crash within the minute ends the run",
       {{0, Event::crash}, {59, Event::crash}},
       {Step::reload, Step::end_run},
       "the web view's process crashed"},
      {"a second crash a minute later reloads again",
       {{0, Event::crash}, {60, Event::crash}},
       {Step::reload, Step::reload},
       "the web view's process crashed: loading the console's page again"},
      {"the minute runs from the last reload, not the first crash",
       {{0, Event::crash}, {70, Event::crash}, {120, Event::crash}},
       {Step::reload, Step::reload, Step::end_run},
       "the web view's process crashed"},
      {"the run ends with the line of the failure that ends it",
       {{0, Event::crash}, {10, Event::memory}},
       {Step::reload, Step::end_run},
       "the web view's process exceeded its memory limit"},
  };
  expect_cases(cases);
}

TEST(PageFailureRule, AnUnresponsiveRendererCountsAsAFailureAfterThirtySeconds) {
  const Case cases[] = {
      {"reports for less than 30 s change nothing",
       {{0, Event::hang}, {15, Event::hang}, {29, Event::hang}},
       {Step::carry_on, Step::carry_on, Step::carry_on},
       ""},
      {"reports over 30 s reload",
       {{0, Event::hang}, {15, Event::hang}, {30, Event::hang}},
       {Step::carry_on, Step::carry_on, Step::reload},
       "the web view's process stopped responding: loading the console's page again"},
      {"answering again starts the 30 s over",
       {{0, Event::hang}, {20, Event::answers}, {25, Event::hang}, {50, Event::hang}},
       {Step::carry_on, Step::carry_on, Step::carry_on, Step::carry_on},
       ""},
      {"a report long after the last one starts a new stretch",
       {{0, Event::hang}, {31, Event::hang}, {45, Event::hang}},
       {Step::carry_on, Step::carry_on, Step::carry_on},
       ""},
      {"the reloaded page gets 30 s of its own, then a second failure ends the run",
       {{0, Event::hang},
        {15, Event::hang},
        {30, Event::hang},
        {45, Event::hang},
        {60, Event::hang},
        {75, Event::hang}},
       {Step::carry_on, Step::carry_on, Step::reload, Step::carry_on, Step::carry_on,
        Step::end_run},
       "the web view's process stopped responding"},
      {"a hang after a crash is the second failure",
       {{0, Event::crash}, {5, Event::hang}, {20, Event::hang}, {35, Event::hang}},
       {Step::reload, Step::carry_on, Step::carry_on, Step::end_run},
       "the web view's process stopped responding"},
      {"a crash ends the stretch of reports before it",
       {{0, Event::hang}, {20, Event::crash}, {25, Event::hang}, {40, Event::hang}},
       {Step::carry_on, Step::reload, Step::carry_on, Step::carry_on},
       ""},
  };
  expect_cases(cases);
}

} // namespace
} // namespace tovanel::shell
