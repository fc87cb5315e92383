// Loopback round trip of the HTTP facility (dispatch, worker, libcurl, server,
// answer) beside a plain libcurl request to the same server, and N requests at
// once against one.
#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "host/commands/reply_script.hpp"
#include "host/http/bench/plain_curl.hpp"
#include "host/http/http_facility.hpp"
#include "host/http/outgoing_request.hpp"
#include "host/http/request_options.hpp"
#include "host/http/response_record.hpp"
#include "host/http/tests/loopback_server.hpp"
#include "host/http/transfer.hpp"
#include "host/http/worker_pool.hpp"

namespace {

using tovanel::commands::Reply;
using tovanel::http::HttpFacility;
using namespace tovanel::http::testing;

LoopbackServer* server = nullptr;
const std::string kBody = R"({"syncStatus":"Idle","configuration":{"locationName":"Store 12"}})";

std::unique_ptr<HttpFacility> make_facility() {
  auto list = tovanel::config::HttpAllowlist::compile({"http://*.*.*.*/*"});
  return std::make_unique<HttpFacility>(std::move(list.value()), "TovanelAgent/4.1.3");
}

std::uint32_t make_client(HttpFacility& facility) {
  std::uint32_t handle = 0;
  facility.handle("createClient", {{"cmd", "createClient"}},
                  [&](Reply r) { handle = r.value.get<std::uint32_t>(); });
  return handle;
}

std::future<Reply> send(HttpFacility& facility, std::uint32_t client) {
  auto promise = std::make_shared<std::promise<Reply>>();
  auto answer = promise->get_future();
  facility.handle(
      "httpRequest",
      {{"cmd", "httpRequest"},
       {"client", client},
       {"options",
        {{"method", "GET"}, {"url", server->url("/api/dashboard")}, {"responseType", 2}}}},
      [promise](Reply r) { promise->set_value(std::move(r)); });
  return answer;
}

void BM_FacilityRequests(benchmark::State& state) {
  auto facility = make_facility();
  const auto client = make_client(*facility);
  const auto at_once = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    std::vector<std::future<Reply>> answers;
    for (std::size_t i = 0; i < at_once; ++i) {
      answers.push_back(send(*facility, client));
    }
    for (auto& a : answers) {
      const Reply r = a.get();
      if (!r.ok) {
        state.SkipWithError(r.value.dump().c_str());
        return;
      }
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * at_once));
}
BENCHMARK(BM_FacilityRequests)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The two parts of the facility's round trip, each on its own. First the
// transfer as the facility sets it up (header list, callbacks, gzip and
// deflate decoding, limits), on the calling thread: no worker.
void BM_FacilityTransferOnCallingThread(benchmark::State& state) {
  const auto options = tovanel::http::decode_request_options(
      {{"method", "GET"}, {"url", server->url("/api/dashboard")}, {"responseType", 2}});
  const auto request = tovanel::http::build_outgoing_request(options.value(), "TovanelAgent/4.1.3");
  const std::atomic<bool> cancelled{false};
  for (auto _ : state) {
    const auto response = tovanel::http::transfer(request, {}, cancelled);
    if (!response || response.value().body != kBody) {
      state.SkipWithError(response ? "unexpected body" : response.error().c_str());
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FacilityTransferOnCallingThread)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Then the two hand-overs alone: an empty job to a worker of the facility's
// pool and its answer back to the waiting thread.
void BM_WorkerHandOvers(benchmark::State& state) {
  tovanel::http::WorkerPool pool(HttpFacility::kDefaultWorkers);
  for (auto _ : state) {
    std::promise<void> done;
    pool.post([&done] { done.set_value(); });
    done.get_future().get();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WorkerHandOvers)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same transfer on a worker of the pool, the caller waiting for it: the
// facility's round trip without any of its own work.
void BM_TransferOnWorker(benchmark::State& state) {
  const auto options = tovanel::http::decode_request_options(
      {{"method", "GET"}, {"url", server->url("/api/dashboard")}, {"responseType", 2}});
  const auto request = tovanel::http::build_outgoing_request(options.value(), "TovanelAgent/4.1.3");
  const std::atomic<bool> cancelled{false};
  tovanel::http::WorkerPool pool(HttpFacility::kDefaultWorkers);
  for (auto _ : state) {
    std::promise<bool> done;
    pool.post([&] {
      const auto response = tovanel::http::transfer(request, {}, cancelled);
      done.set_value(response && response.value().body == kBody);
    });
    if (!done.get_future().get()) {
      state.SkipWithError("the transfer failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TransferOnWorker)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same two hand-overs when both threads have slept in between, as they do
// around a request: the job waits as long as a transfer does, so the worker
// and the waiting thread are each woken from sleep. Against the same wait on
// the calling thread.
constexpr auto kTransferLikeWait = std::chrono::microseconds(200);

void BM_WorkerHandOversAroundAWait(benchmark::State& state) {
  tovanel::http::WorkerPool pool(HttpFacility::kDefaultWorkers);
  for (auto _ : state) {
    std::promise<void> done;
    pool.post([&done] {
      std::this_thread::sleep_for(kTransferLikeWait);
      done.set_value();
    });
    done.get_future().get();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WorkerHandOversAroundAWait)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_WaitOnCallingThread(benchmark::State& state) {
  for (auto _ : state) {
    std::this_thread::sleep_for(kTransferLikeWait);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WaitOnCallingThread)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The facility's own work around the transfer, without it: reading the
// options, the allowlist, the outgoing request and the response record of
// the benchmark's answer (CPU time).
void BM_FacilityOwnWork(benchmark::State& state) {
  const auto list = tovanel::config::HttpAllowlist::compile({"http://*.*.*.*/*"});
  const tovanel::Json options = {
      {"method", "GET"}, {"url", server->url("/api/dashboard")}, {"responseType", 2}};
  for (auto _ : state) {
    auto decoded = tovanel::http::decode_request_options(options);
    if (!decoded || !list.value().admits(decoded.value().url)) {
      state.SkipWithError("the options were refused");
      return;
    }
    auto request = tovanel::http::build_outgoing_request(decoded.value(), "TovanelAgent/4.1.3");
    benchmark::DoNotOptimize(request.url.data());
    tovanel::http::RawResponse response;
    response.status = 200;
    response.headers = {{"content-type", "application/json"}, {"content-length", "66"}};
    response.body = kBody;
    auto record = tovanel::http::response_record(decoded.value().url, std::move(response),
                                                 decoded.value().response_type);
    benchmark::DoNotOptimize(record.ok());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FacilityOwnWork)->Unit(benchmark::kMicrosecond);

// A large answer turned into its reply script on the worker: the response
// record, the bound on its cost (counted without writing) and the script.
// Arg 0: 4 MiB of JSON text as the interface asks for it (responseType 2);
// arg 1: the same text parsed (responseType 1); arg 2: 5 MiB of control bytes
// as text, which the bound turns away before any script is written.
std::string large_json_text() {
  std::string text = "[";
  for (int i = 0; text.size() < (std::size_t{4} << 20); ++i) {
    text += (i == 0 ? "" : ",");
    text += R"({"id":)" + std::to_string(i) + R"(,"name":"Item \u00e9 )" + std::to_string(i) +
            R"(","price":12.5,"tags":["a","b"]})";
  }
  return text + "]";
}

void BM_LargeReplyScript(benchmark::State& state) {
  const auto kind = state.range(0);
  const std::string body =
      kind == 2 ? std::string(std::size_t{5} << 20, '\x01') : large_json_text();
  const auto type =
      kind == 1 ? tovanel::http::ResponseType::Json : tovanel::http::ResponseType::Text;
  std::size_t bytes = 0;
  for (auto _ : state) {
    tovanel::http::RawResponse response;
    response.status = 200;
    response.body = body;
    auto record =
        tovanel::http::response_record("http://localhost:9000/api/x", std::move(response), type);
    if (record.ok() == (kind == 2)) {
      state.SkipWithError(record ? "the bound let it through" : record.error().c_str());
      return;
    }
    const auto script =
        tovanel::commands::reply_script(7, record ? record.value() : tovanel::Json(record.error()));
    bytes = script.size();
    benchmark::DoNotOptimize(script.data());
  }
  state.counters["script_bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_LargeReplyScript)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Against it, the form replies had before: the record written as a script
// literal (the ASCII JSON text itself), without the bound.
void BM_LargeReplyAsLiteral(benchmark::State& state) {
  const std::string body = large_json_text();
  const auto type =
      state.range(0) == 1 ? tovanel::http::ResponseType::Json : tovanel::http::ResponseType::Text;
  for (auto _ : state) {
    tovanel::http::RawResponse response;
    response.status = 200;
    response.body = body;
    auto record =
        tovanel::http::response_record("http://localhost:9000/api/x", std::move(response), type);
    std::string script = "f(";
    script += record.value().dump(-1, ' ', true, tovanel::Json::error_handler_t::replace);
    script += ");";
    benchmark::DoNotOptimize(script.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_LargeReplyAsLiteral)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same exchange without the facility.
void BM_PlainCurl(benchmark::State& state) {
  tovanel::http::bench::plain_curl_requests(state, server->url("/api/dashboard"), kBody);
}
BENCHMARK(BM_PlainCurl)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  LoopbackServer loopback([](const ReceivedRequest&) {
    return http_answer(200, kBody, {{"Content-Type", "application/json"}});
  });
  server = &loopback;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  server = nullptr;
  return 0;
}
