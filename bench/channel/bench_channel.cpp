// The HTTP facility as the page reaches it: a command message through the
// command channel and the console's facility router, the request on a worker,
// the answer moved back to the GLib main loop as a reply script. Beside it, what
// the facility may add little to: a no-op command (App getName) through the
// same channel and main loop, and a plain libcurl request to the same loopback
// server on a fresh connection closed afterwards, as the facility makes them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <glib.h>

#include "fuzz/headless_host.hpp"
#include "host/commands/command_channel.hpp"
#include "host/commands/tests/read_script_value.hpp"
#include "host/config/host_config.hpp"
#include "host/facilities/console_modules.hpp"
#include "host/http/bench/plain_curl.hpp"
#include "host/http/tests/loopback_server.hpp"
#include "host/shell/main_thread.hpp"

namespace {

using namespace tovanel;
using http::testing::LoopbackServer;

const std::string kBody = R"({"syncStatus":"Idle","configuration":{"locationName":"Store 12"}})";
LoopbackServer* server = nullptr;

Result<void> no_link(const std::string&) {
  return Error{"not in a benchmark"};
}

const commands::FolderShell no_folders{
    commands::PathStyle::Posix, [](const std::string&) { return commands::PathKind::Missing; },
    [](const std::string&) -> Result<void> { return Error{"not in a benchmark"}; }};

// The console's channel and router, with the console's own configuration.
struct Console {
  hostile::HeadlessHost window; // the calls measured here never touch it
  facilities::FacilityRouter router;
  commands::CommandChannel channel;

  explicit Console(const config::HostConfig& config)
      : router(facilities::console_router(config, window, no_link)),
        channel(router, shell::post_to_main, no_folders) {}

  // Posts each message and runs the main loop until every one is answered;
  // false unless each answer went to its success callback.
  bool call(const std::vector<std::string>& messages) {
    std::size_t answered = 0;
    bool all_succeeded = true;
    for (std::size_t i = 0; i < messages.size(); ++i) {
      const std::string success = "window[\"_" + std::to_string(2 * i + 1) + "\"]";
      channel.handle(messages[i], [&, success](const std::string& script) {
        ++answered;
        all_succeeded = all_succeeded && script.find(success) != std::string::npos;
      });
    }
    while (answered < messages.size()) {
      g_main_context_iteration(nullptr, TRUE);
    }
    return all_succeeded;
  }
};

// The i-th call of a batch answers to callback 2i+1, or to error 2i+2.
std::string facility_message(std::size_t i, const std::string& module, const std::string& body) {
  return R"({"cmd":"__facility","callback":)" + std::to_string(2 * i + 1) + R"(,"error":)" +
         std::to_string(2 * i + 2) + R"(,"module":")" + module + R"(","message":)" + body + "}";
}

std::optional<Console> console;

void run(benchmark::State& state, const std::vector<std::string>& batch) {
  for (auto _ : state) {
    if (!console->call(batch)) {
      state.SkipWithError("a call was answered with an error");
      return;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * batch.size()));
}

void BM_ChannelNoop(benchmark::State& state) {
  run(state, {facility_message(0, "App", R"({"cmd":"getName"})")});
}
BENCHMARK(BM_ChannelNoop)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_ChannelHttpRequest(benchmark::State& state) {
  // The page's first request creates its client: the reply's value is its handle.
  std::string reply;
  console->channel.handle(facility_message(0, "Http", R"({"cmd":"createClient"})"),
                          [&](const std::string& script) { reply = script; });
  while (reply.empty()) {
    g_main_context_iteration(nullptr, TRUE);
  }
  const auto created = commands::read_reply_script(reply);
  if (!created || created->handle != 1 || !created->value.is_number_unsigned()) {
    state.SkipWithError(("no client: " + reply).c_str());
    return;
  }
  const std::string client = std::to_string(created->value.get<std::uint64_t>());
  const std::string request = R"({"cmd":"httpRequest","client":)" + client +
                              R"(,"options":{"method":"GET","url":")" +
                              server->url("/api/dashboard") + R"(","responseType":2}})";
  std::vector<std::string> batch;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    batch.push_back(facility_message(static_cast<std::size_t>(i), "Http", request));
  }
  run(state, batch);
}
BENCHMARK(BM_ChannelHttpRequest)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_PlainCurlRequest(benchmark::State& state) {
  http::bench::plain_curl_requests(state, server->url("/api/dashboard"), kBody);
}
BENCHMARK(BM_PlainCurlRequest)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
  auto config = config::build_host_config();
  if (!config) {
    std::fprintf(stderr, "bench_channel: %s\n", config.error().c_str());
    return 1;
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  LoopbackServer loopback([](const http::testing::ReceivedRequest&) {
    return http::testing::http_answer(200, kBody, {{"Content-Type", "application/json"}});
  });
  server = &loopback;
  console.emplace(config.value());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  console.reset();
  server = nullptr;
  return 0;
}
