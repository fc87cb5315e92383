/*
 * Runs jobs on threads started on demand, with one mutex guarding the queue, the idle count and
 * the stop flag. Posting appends a job and may start a worker; workers take jobs from the front,
 * while a watch thread removes those whose deadline passes first. Because both take a job out
 * under the lock, a job with a deadline gets either its run or its expired call, not both.
 */
#include "host/http/worker_pool.hpp"

#include <algorithm>

namespace tovanel::http {

WorkerPool::WorkerPool(std::size_t max_threads)
    : max_threads_(max_threads == 0 ? 1 : max_threads) {}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  watch_wake_.notify_all();
  if (watcher_.joinable()) {
    watcher_.join();
  }
  for (auto& t : threads_) {
    t.join();
  }
}

void WorkerPool::post(std::function<void()> job) {
  enqueue({std::move(job), std::nullopt, {}});
}

void WorkerPool::post(std::function<void()> job, Clock::time_point deadline,
                      std::function<void()> expired) {
  enqueue({std::move(job), deadline, std::move(expired)});
}

void WorkerPool::enqueue(Job job) {
  const bool watched = job.deadline.has_value();
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    // idle_ still counts a worker that was notified but has not woken yet, hence the comparison
    // with the queue length: with one idle worker, a second quick post sees 1 < 2 and starts
    // another thread.
    if (idle_ < jobs_.size() && threads_.size() < max_threads_) {
      threads_.emplace_back([this] { run(); });
    }
    if (watched && !watcher_.joinable()) {
      watcher_ = std::thread([this] { watch(); });
    }
  }
  wake_.notify_one();
  if (watched) {
    watch_wake_.notify_one();
  }
}

void WorkerPool::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    --idle_;
    if (jobs_.empty()) {
      return; // stopping, nothing left
    }
    auto job = std::move(jobs_.front().run);
    jobs_.pop_front();
    lock.unlock();
    // Runs unlocked, so the job may itself post and other workers can take jobs meanwhile.
    job();
    lock.lock();
  }
}

// Sleeps until the earliest deadline of a waiting job and takes every job
// whose deadline has passed out of the queue. At shutdown the workers run
// what is left, so the watch ends.
void WorkerPool::watch() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    std::optional<Clock::time_point> next;
    for (const auto& job : jobs_) {
      if (job.deadline && (!next || *job.deadline < *next)) {
        next = job.deadline;
      }
    }
    if (!next) {
      watch_wake_.wait(lock);
      continue;
    }
    if (watch_wake_.wait_until(lock, *next) != std::cv_status::timeout) {
      continue; // woken: the queue changed
    }
    std::vector<std::function<void()>> due;
    // The queue is scanned afresh, since a worker may have taken the awaited job meanwhile. A
    // deadline equal to now counts as passed.
    const auto now = Clock::now();
    std::erase_if(jobs_, [&](Job& job) {
      if (!job.deadline || *job.deadline > now) {
        return false;
      }
      due.push_back(std::move(job.expired));
      return true;
    });
    lock.unlock();
    for (auto& expired : due) {
      expired();
    }
    lock.lock();
  }
}

} // namespace tovanel::http
