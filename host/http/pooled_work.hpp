#pragma once
// How a facility with workers (Http, Fs) answers a call through its pool: the
// call's Work runs on one of the pool's threads and replies from there.
#include "host/commands/table_facility.hpp"
#include "host/http/worker_pool.hpp"

namespace tovanel::http {

/// Runs `work` on `pool` and replies its answer from the worker; with a
/// deadline, a call still queued then is answered by `work.expired` instead,
/// from the pool's watch thread. Either way `reply` is called exactly once.
void post_work(WorkerPool& pool, commands::Work work, commands::ReplyFn reply);

} // namespace tovanel::http
