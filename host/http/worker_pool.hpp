#pragma once
// A bounded set of background threads that run posted jobs; jobs beyond the
// number of threads wait in a queue. Threads start when first needed.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tovanel::http {

class WorkerPool {
public:
  using Clock = std::chrono::steady_clock;

  explicit WorkerPool(std::size_t max_threads);
  /// Runs every job still queued, then joins the threads.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void post(std::function<void()> job);
  /// Like post, but a job still waiting for a thread at `deadline` leaves the
  /// queue and `expired` runs instead, at once, on the pool's watch thread
  /// (started with the first such job), since every worker is busy then.
  void post(std::function<void()> job, Clock::time_point deadline, std::function<void()> expired);

private:
  struct Job {
    std::function<void()> run;
    std::optional<Clock::time_point> deadline;
    std::function<void()> expired;
  };
  void enqueue(Job job);
  void run();
  void watch();

  const std::size_t max_threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable watch_wake_;
  std::deque<Job> jobs_;
  std::vector<std::thread> threads_;
  std::thread watcher_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

} // namespace tovanel::http
