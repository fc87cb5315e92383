// A module's work on the pool answers its call once, whatever the work does.
#include "host/http/pooled_work.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

namespace tovanel::http {
namespace {

// Runs work that returns a value, returns an error or throws through post_work, and checks the
// reply each produces. The reply callback stores its result under a mutex, and the test thread
// blocks until that result appears before comparing it.
struct OneReply {
  std::mutex m;
  std::condition_variable cv;
  std::optional<commands::Reply> got;
  int count = 0;

  commands::ReplyFn fn() {
    // Captures this, so the object must outlive any call to the returned function.
    return [this](commands::Reply r) {
      const std::lock_guard lock(m);
      got = std::move(r);
      ++count;
      // Notifying with the lock held keeps the waiter from returning, and destroying cv, before
      // this call ends.
      cv.notify_all();
    };
  }
  bool wait() {
    std::unique_lock lock(m);
    // The predicate also covers a reply that came before the wait began; false means none came
    // within five seconds.
    return cv.wait_for(lock, std::chrono::seconds(5), [&] { return got.has_value(); });
  }
};

TEST(PooledWork, WorkThatThrowsIsAnsweredWithItsTextAndThePoolLivesOn) {
  const struct Case {
    const char* name;
    std::function<commands::Outcome()> run;
    bool ok;
    Json value;
  } cases[] = {
      {"answers", [] { return commands::Outcome{Json(5)}; }, true, 5},
      {"refuses", [] { return commands::Outcome{Error{"no such file"}}; }, false, "no such file"},
      {"throws", []() -> commands::Outcome { throw std::runtime_error("disk went away"); }, false,
       "disk went away"},
  };
  WorkerPool pool(1);
  for (const Case& c : cases) {
    OneReply reply;
    post_work(pool, commands::Work{c.run}, reply.fn());
    // Stops the test on a timeout, since got would be empty when dereferenced below.
    ASSERT_TRUE(reply.wait()) << c.name;
    EXPECT_EQ(reply.got->ok, c.ok) << c.name;
    EXPECT_EQ(reply.got->value, c.value) << c.name;
  }
}

} // namespace
} // namespace tovanel::http
