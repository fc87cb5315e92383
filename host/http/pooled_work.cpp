#include "host/http/pooled_work.hpp"

#include <utility>

namespace tovanel::http {

void post_work(WorkerPool& pool, commands::Work work, commands::ReplyFn reply) {
  auto job = [run = std::move(work.run), reply]() { reply(commands::reply_of(run())); };
  if (!work.deadline) {
    pool.post(std::move(job));
    return;
  }
  // Only one of the two runs: the work, or its expiry while it waits.
  pool.post(std::move(job), *work.deadline,
            [expired = std::move(work.expired), reply = std::move(reply)] {
              reply(commands::reply_of(expired()));
            });
}

} // namespace tovanel::http
