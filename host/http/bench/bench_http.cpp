// Loopback round trip of the HTTP facility (dispatch, worker, libcurl, server,
// answer) beside a plain libcurl request to the same server, and N requests at
// once against one.
#include <future>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "host/http/http_facility.hpp"
#include "host/http/tests/loopback_server.hpp"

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

size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// The same exchange without the facility: a fresh connection, closed afterwards.
void BM_PlainCurl(benchmark::State& state) {
  const std::string url = server->url("/api/dashboard");
  for (auto _ : state) {
    CURL* curl = curl_easy_init();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK || body != kBody) {
      state.SkipWithError("plain request failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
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
