#include "host/shell/bridge/script_mailbox.hpp"

#include <gtest/gtest.h>

namespace tovanel::shell {
namespace {

struct Recorder {
  std::vector<std::string> got;
  int closed = 0;
  ScriptMailbox::Stream stream() {
    return {[this](const std::string& s) { got.push_back(s); }, [this] { ++closed; }};
  }
};

TEST(ScriptMailbox, KeepsScriptsInOrderUntilTheTabConnects) {
  ScriptMailbox box;
  box.post("tab", "1");
  box.post("tab", "2");
  EXPECT_EQ(box.waiting("tab"), 2u);
  Recorder r;
  box.connect("tab", r.stream());
  box.post("tab", "3");
  EXPECT_EQ(r.got, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(box.waiting("tab"), 0u);
}

TEST(ScriptMailbox, ANewStreamReplacesTheOldOneAndAStaleDisconnectIsIgnored) {
  ScriptMailbox box;
  Recorder before_reload;
  Recorder after_reload;
  const auto old_id = box.connect("tab", before_reload.stream());
  const auto new_id = box.connect("tab", after_reload.stream());
  EXPECT_EQ(before_reload.closed, 1);
  box.disconnect("tab", old_id); // the old stream's end arrives late
  box.post("tab", "reply");
  EXPECT_TRUE(before_reload.got.empty());
  EXPECT_EQ(after_reload.got, (std::vector<std::string>{"reply"}));

  box.disconnect("tab", new_id);
  box.post("tab", "later");
  EXPECT_EQ(after_reload.got.size(), 1u);
  EXPECT_EQ(box.waiting("tab"), 1u);
}

TEST(ScriptMailbox, TabsAreKeptApartAndBroadcastReachesAll) {
  ScriptMailbox box;
  Recorder a;
  Recorder b;
  box.connect("a", a.stream());
  box.post("b", "for b");
  box.broadcast("all");
  box.connect("b", b.stream());
  EXPECT_EQ(a.got, (std::vector<std::string>{"all"}));
  EXPECT_EQ(b.got, (std::vector<std::string>{"for b", "all"}));
}

TEST(ScriptMailbox, ATabThatNeverReturnsHoldsABoundedQueue) {
  ScriptMailbox box;
  for (std::size_t i = 0; i < ScriptMailbox::kMaxWaiting + 10; ++i) {
    box.post("gone", std::to_string(i));
  }
  EXPECT_EQ(box.waiting("gone"), ScriptMailbox::kMaxWaiting);
  Recorder r;
  box.connect("gone", r.stream());
  EXPECT_EQ(r.got.front(), "10");
  EXPECT_EQ(r.got.back(), std::to_string(ScriptMailbox::kMaxWaiting + 9));
}

} // namespace
} // namespace tovanel::shell
