#include "host/http/pooled_work.hpp"

#include <exception>
#include <functional>
#include <utility>

namespace tovanel::http {
namespace {

// An exception that left a worker would end the program: the call is
// answered with it instead, as the channel answers one thrown on the spot.
commands::Reply caught_reply(const std::function<commands::Outcome()>& answer) {
  try {
    return commands::reply_of(answer());
  } catch (const std::exception& e) {
    return commands::Reply::failure(e.what());
  }
}

} // namespace

void post_work(WorkerPool& pool, commands::Work work, commands::ReplyFn reply) {
  auto job = [run = std::move(work.run), reply]() { reply(caught_reply(run)); };
  if (!work.deadline) {
    pool.post(std::move(job));
    return;
  }
  // Only one of the two runs: the work, or its expiry while it waits.
  pool.post(std::move(job), *work.deadline,
            [expired = std::move(work.expired), reply = std::move(reply)] {
              reply(caught_reply(expired));
            });
}

} // namespace tovanel::http
