#include "host/app/console_commands.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovanel::app {
namespace {

using commands::Reply;
using commands::ReplyFn;

std::string facility_message(int callback) {
  return R"({"cmd":"__facility","callback":)" + std::to_string(callback) +
         R"(,"error":99,"module":"Slow","message":{"cmd":"wait"}})";
}

// A module that answers no call at once, and the last one only when it is
// destroyed, as a worker pool's last job may while the pool ends.
class SlowFacility final : public commands::Facility {
public:
  explicit SlowFacility(int& dispatched) : dispatched_(dispatched) {}
  ~SlowFacility() override {
    if (pending_) {
      pending_(Reply::success("last"));
    }
  }
  void handle(std::string_view, const Json&, ReplyFn reply) override {
    ++dispatched_;
    pending_ = std::move(reply);
  }

private:
  int& dispatched_;
  ReplyFn pending_;
};

struct Harness {
  int dispatched = 0;
  std::vector<std::string> page;                // the scripts the page was given
  std::function<void(const std::string&)> sink; // the page: records, and may send more

  ConsoleCommands::RouterMaker router() {
    return [this] {
      facilities::FacilityRouter::Modules modules;
      modules.emplace("Slow", std::make_unique<SlowFacility>(dispatched));
      return facilities::FacilityRouter(std::move(modules), {{"Slow", {"wait"}}});
    };
  }
  // Runs each task at once, so that a reply reaches the page inside the call
  // that replies: the harshest order a poster may give.
  static commands::MainThreadPoster at_once() {
    return [](std::function<void()> task) { task(); };
  }
};

TEST(ConsoleCommands, AMessageBeforeStartIsDroppedAndOneAfterReachesTheRouter) {
  Harness h;
  ConsoleCommands commands;
  commands.handle(facility_message(1), [&h](const std::string& s) { h.page.push_back(s); });
  EXPECT_EQ(h.dispatched, 0);
  EXPECT_TRUE(h.page.empty());

  commands.start(h.router(), Harness::at_once(), {});
  commands.handle(facility_message(2), [&h](const std::string& s) { h.page.push_back(s); });
  EXPECT_EQ(h.dispatched, 1);
}

TEST(ConsoleCommands, AMessageSentWhileTheOwnerEndsNeverReachesTheEndingRouter) {
  Harness h;
  int dispatched_while_ending = -1;
  {
    ConsoleCommands commands;
    commands.start(h.router(), Harness::at_once(), {});
    // The page answers the module's last reply with another call, as the
    // console's screens chain their requests.
    commands.handle(facility_message(1), [&](const std::string& script) {
      h.page.push_back(script);
      const int before = h.dispatched;
      commands.handle(facility_message(2), [&h](const std::string& s) { h.page.push_back(s); });
      dispatched_while_ending = h.dispatched - before;
    });
    ASSERT_EQ(h.dispatched, 1);
  }
  // The last reply still reached the page; the call it sent was dropped.
  ASSERT_EQ(h.page.size(), 1u);
  EXPECT_NE(h.page.front().find("last"), std::string::npos) << h.page.front();
  EXPECT_EQ(dispatched_while_ending, 0);
}

} // namespace
} // namespace tovanel::app
