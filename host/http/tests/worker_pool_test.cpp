#include "host/http/worker_pool.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

namespace tovanel::http {
namespace {

TEST(WorkerPool, RunsAtMostItsBoundAtOnceAndQueuesTheRest) {
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  int running = 0, peak = 0;
  std::atomic<int> finished = 0;
  {
    WorkerPool pool(3);
    for (int i = 0; i < 10; ++i) {
      pool.post([&] {
        std::unique_lock lock(m);
        peak = std::max(peak, ++running);
        cv.notify_all();
        cv.wait(lock, [&] { return open; });
        --running;
        ++finished;
      });
    }
    {
      std::unique_lock lock(m);
      ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return running == 3; }));
      // Give a fourth thread, if there were one, the chance to start.
      cv.wait_for(lock, std::chrono::milliseconds(100), [&] { return running > 3; });
      EXPECT_EQ(running, 3);
      open = true;
    }
    cv.notify_all();
  }
  EXPECT_EQ(peak, 3);
  EXPECT_EQ(finished, 10);
}

// A waiting job whose deadline passes leaves the queue and its `expired` runs
// at once, while the only worker is still busy; one that gets a worker in time
// runs as usual.
TEST(WorkerPool, WaitingJobPastItsDeadlineExpiresWithoutRunning) {
  std::mutex m;
  std::condition_variable cv;
  bool release = false, expired = false;
  std::atomic<int> ran = 0;
  {
    WorkerPool pool(1);
    pool.post([&] {
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return release; });
    });
    const auto now = WorkerPool::Clock::now();
    pool.post([&] { ++ran; }, now + std::chrono::milliseconds(50),
              [&] {
                std::lock_guard lock(m);
                expired = true;
                cv.notify_all();
              });
    pool.post([&] { ran += 10; }, now + std::chrono::seconds(30), [] { FAIL(); });
    {
      std::unique_lock lock(m);
      EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return expired; }));
      release = true;
    }
    cv.notify_all();
  }
  EXPECT_EQ(ran, 10);
}

TEST(WorkerPool, ShutdownRunsEveryQueuedJob) {
  std::atomic<int> ran = 0;
  {
    WorkerPool pool(1);
    for (int i = 0; i < 50; ++i) {
      pool.post([&] { ++ran; });
    }
  }
  EXPECT_EQ(ran, 50);
}

} // namespace
} // namespace tovanel::http
