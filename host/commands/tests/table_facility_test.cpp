// The table base of the facility modules: a row found by its name answers
// once, on the spot or through the module's workers.
#include "host/commands/table_facility.hpp"

#include <array>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tovanel::commands {
namespace {

// Answers on the spot only.
class Plain final : public TableFacility<Plain> {
public:
  static Operations operations() {
    static constexpr std::array<Operation<Handler>, 2> kTable{{
        {"echo", [](Plain&, const Json& m) { return Outcome{m.at("n")}; }},
        {"refuse", [](Plain&, const Json&) { return Outcome{Error{"refused"}}; }},
    }};
    return kTable;
  }
};

// Some rows on the spot, one through workers that run only when the test says.
class Pooled final : public TableFacility<Pooled, Answer> {
public:
  static Operations operations() {
    static constexpr std::array<Operation<Handler>, 2> kTable{{
        {"now", [](Pooled&, const Json& m) -> Answer { return Outcome{m.at("n")}; }},
        {"later",
         [](Pooled&, const Json& m) -> Answer {
           return Work{[n = m.at("n").get<int>()] { return Outcome{Json(n * 2)}; }};
         }},
    }};
    return kTable;
  }
  void post(Work work, ReplyFn reply) { queued.emplace_back(std::move(work), std::move(reply)); }

  std::vector<std::pair<Work, ReplyFn>> queued;
};

struct Replies {
  std::vector<Reply> got;
  ReplyFn fn() {
    return [this](Reply r) { got.push_back(std::move(r)); };
  }
};

TEST(TableFacility, OnTheSpotRowsReplyAtOnce) {
  Plain plain;
  Pooled pooled;
  const struct Case {
    Facility& module;
    const char* operation;
    bool ok;
    Json value;
  } cases[] = {
      {plain, "echo", true, 7},
      {plain, "refuse", false, "refused"},
      {pooled, "now", true, 7},
  };
  for (const Case& c : cases) {
    Replies replies;
    c.module.handle(c.operation, {{"n", 7}}, replies.fn());
    ASSERT_EQ(replies.got.size(), 1u) << c.operation;
    EXPECT_EQ(replies.got[0].ok, c.ok) << c.operation;
    EXPECT_EQ(replies.got[0].value, c.value) << c.operation;
  }
  EXPECT_TRUE(pooled.queued.empty());
}

TEST(TableFacility, WorkIsAnsweredFromTheWorkersOnly) {
  Pooled pooled;
  Replies replies;
  pooled.handle("later", {{"n", 21}}, replies.fn());
  EXPECT_TRUE(replies.got.empty()) << "the caller's thread must not answer";
  ASSERT_EQ(pooled.queued.size(), 1u);
  auto& [work, reply] = pooled.queued.front();
  reply(reply_of(work.run())); // what the worker does
  ASSERT_EQ(replies.got.size(), 1u);
  EXPECT_EQ(replies.got[0].value, 42);

  // The answer on the calling thread, for tests and fuzzing, runs the work there.
  const Outcome inline_answer = pooled.answer("later", {{"n", 4}});
  ASSERT_TRUE(inline_answer.ok());
  EXPECT_EQ(inline_answer.value(), 8);
  EXPECT_EQ(pooled.queued.size(), 1u);
}

TEST(TableFacility, AnOperationOutsideTheTableIsTheCallersFault) {
  Plain plain;
  Replies replies;
  try {
    plain.handle("fetch", Json::object(), replies.fn());
    ADD_FAILURE() << "no logic_error";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "no operation `fetch` to answer");
  }
  EXPECT_TRUE(replies.got.empty());
  EXPECT_THROW((void)plain.answer("ech", Json::object()), std::logic_error);
}

} // namespace
} // namespace tovanel::commands
