// A thousand HTTP facility calls at once, through the command channel and the
// facility router as the console wires them, against loopback servers that
// answer slowly, fail, reset the connection or never answer. Every call gets
// exactly one reply, and the GLib main loop keeps serving commands while the
// requests are in flight.
#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/headless_host.hpp"
#include "host/commands/command_channel.hpp"
#include "host/commands/tests/read_script_value.hpp"
#include "host/common/json.hpp"
#include "host/config/host_config.hpp"
#include "host/facilities/console_modules.hpp"
#include "host/http/tests/loopback_server.hpp"
#include "host/shell/main_thread.hpp"

namespace tovanel {
namespace {

using http::testing::Answer;
using http::testing::http_answer;
using http::testing::LoopbackServer;
using json = tovanel::Json;
using namespace std::chrono_literals;

std::string facility_message(std::uint32_t callback, json message) {
  return json{{"cmd", "__facility"},
              {"callback", callback},
              {"error", callback + 1},
              {"module", "Http"},
              {"message", std::move(message)}}
      .dump();
}

enum class Kind { Slow, Fails, Resets, ResetsMidBody, Silent };
constexpr Kind kKinds[] = {Kind::Slow, Kind::Fails, Kind::Resets, Kind::ResetsMidBody,
                           Kind::Silent};

// How many of the thousand calls go to each server: a silent one holds a
// worker until the read limit is noticed (within about a second), and there
// are several times as many of them as workers, so calls stay in flight for
// some seconds while the main loop has to keep serving.
int share(Kind kind) {
  switch (kind) {
  case Kind::Slow:
  case Kind::Fails:
  case Kind::Resets:
  case Kind::ResetsMidBody:
  case Kind::Silent:
    return 200;
  }
  return 0;
}

Answer answer_for(Kind kind) {
  switch (kind) {
  case Kind::Slow:
    return Answer("", 100ms, http_answer(200, "slow").bytes);
  case Kind::Fails:
    return http_answer(500, R"({"code":1,"message":"broken"})");
  case Kind::Resets:
    return Answer("", 0ms, "", true);
  case Kind::ResetsMidBody:
    return Answer("HTTP/1.1 200 OK\r\ncontent-length: 100\r\n\r\npart", 0ms, "", true);
  case Kind::Silent:
    return Answer("", 3s); // far beyond the client's read limit, then closed
  }
  return Answer();
}

// What reached the page: the replies by handle. Outlives the console, so
// replies posted by workers while it shuts down still land somewhere.
struct Page {
  /// Replies so far to handles in [first, last).
  std::size_t replies_between(std::uint32_t first, std::uint32_t last) const {
    std::size_t n = 0;
    for (auto it = replies.lower_bound(first); it != replies.end() && it->first < last; ++it) {
      n += it->second.size();
    }
    return n;
  }

  std::map<std::uint32_t, std::vector<json>> replies;
  std::size_t reply_count = 0;
  int folders_opened = 0;
};

// The channel and the facility router as the console wires them, with the
// console's own allowlist; no window, and a link opener that opens nothing.
class Console {
public:
  explicit Console(Page& page)
      : page_(page),
        router_(facilities::console_router(settings(), window_,
                                           [](const std::string&) -> Result<void> { return {}; })),
        channel_(router_, shell::post_to_main,
                 {commands::PathStyle::Posix,
                  [](const std::string&) { return commands::PathKind::Missing; },
                  [this](const std::string&) {
                    ++page_.folders_opened;
                    return Result<void>();
                  }}) {}

  void post(const std::string& message) {
    channel_.handle(message, [&page = page_](const std::string& script) {
      auto reply = commands::read_reply_script(script);
      if (!reply) {
        ADD_FAILURE() << "not a reply script: " << script;
        return;
      }
      page.replies[reply->handle].push_back(reply->value);
      ++page.reply_count;
    });
  }

private:
  static facilities::FacilitySettings settings() {
    auto allowlist = config::HttpAllowlist::compile(config::console_config_texts().http_allowlist);
    EXPECT_TRUE(allowlist) << allowlist.error();
    return {std::move(allowlist.value()),
            std::filesystem::temp_directory_path(),
            "Silvanode.Desktop",
            "TovanelAgent",
            config::console_config_texts().version,
            std::regex("^https?://"),
            config::facility_table()};
  }

  Page& page_;
  hostile::HeadlessHost window_;
  facilities::FacilityRouter router_;
  commands::CommandChannel channel_;
};

// Runs the default main context until `done` holds or the safety limit passes.
bool run_until(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) {
      return false;
    }
    g_main_context_iteration(nullptr, TRUE);
  }
  return true;
}

// The process's open descriptors, each as "number->target".
std::vector<std::string> open_descriptors() {
  std::vector<std::string> open;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    open.push_back(entry.path().filename().string() + "->" +
                   std::filesystem::read_symlink(entry.path(), ec).string());
  }
  return open;
}

TEST(HttpLoad, ThousandCallsEachGetOneReplyWhileTheMainLoopKeepsServing) {
  // Requests must reach the loopback servers directly, whatever the machine sets.
  for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY",
                           "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"}) {
    ::unsetenv(name);
  }
  std::map<Kind, std::unique_ptr<LoopbackServer>> servers;
  for (Kind kind : kKinds) {
    servers[kind] =
        std::make_unique<LoopbackServer>([kind](const auto&) { return answer_for(kind); });
  }
  Page page;
  auto console = std::make_unique<Console>(page);

  // One client, its read limit cut so that a silent server costs half a second.
  constexpr std::uint32_t kCreate = 2;
  console->post(
      facility_message(kCreate, {{"cmd", "createClient"}, {"options", {{"readTimeout", 0.5}}}}));
  ASSERT_TRUE(run_until([&] { return page.reply_count == 1; }, 10s));
  ASSERT_EQ(page.replies.count(kCreate), 1u) << page.replies.begin()->second[0];
  const std::uint32_t client = page.replies[kCreate][0].get<std::uint32_t>();
  // Every connection is closed after its request: none may stay open once the
  // calls are answered and the console is gone (the sanitizer run checks memory).
  // Counted once the main loop has run, which opens its own wake-up descriptor.
  const std::size_t descriptors_before = open_descriptors().size();

  // The thousand calls, interleaved over the servers, all posted before the
  // loop runs again. Handles: callback 100 + 2i, error 101 + 2i.
  constexpr std::uint32_t kFirstCall = 100;
  std::vector<Kind> kind_of;
  for (int round = 0; kind_of.size() < 1000; ++round) {
    for (Kind kind : kKinds) {
      if (round < share(kind)) {
        kind_of.push_back(kind);
      }
    }
  }
  ASSERT_EQ(kind_of.size(), 1000u);
  const std::uint32_t calls_end = kFirstCall + 2 * static_cast<std::uint32_t>(kind_of.size());
  for (std::size_t i = 0; i < kind_of.size(); ++i) {
    const json options = {{"method", "POST"},
                          {"url", servers[kind_of[i]]->url("/api/actions/newConfig")},
                          {"headers", {{"Content-Type", "application/json"}}},
                          {"body", {{"type", "Json"}, {"payload", json::object()}}},
                          {"responseType", 2}};
    console->post(
        facility_message(kFirstCall + 2 * static_cast<std::uint32_t>(i),
                         {{"cmd", "httpRequest"}, {"client", client}, {"options", options}}));
  }
  // Nothing waited for the network: every reply goes through the loop, which has not run yet.
  EXPECT_EQ(page.replies_between(kFirstCall, calls_end), 0u);

  // Meanwhile a timer opens a folder every 20 ms, as "Open Logs" would, and
  // counts the commands answered on the spot while calls were still open.
  struct Ticker {
    Console* console;
    Page* page;
    std::uint32_t calls_first, calls_end;
    std::uint32_t next_handle = 10'000;
    int served_while_busy = 0;
  } ticker{console.get(), &page, kFirstCall, calls_end};
  const guint timer = g_timeout_add(
      20,
      [](gpointer data) -> gboolean {
        auto& t = *static_cast<Ticker*>(data);
        const bool busy = t.page->replies_between(t.calls_first, t.calls_end) < 1000;
        const std::size_t before = t.page->reply_count;
        t.console->post(json{{"cmd", "open_directory"},
                             {"callback", t.next_handle},
                             {"error", t.next_handle + 1},
                             {"path", "/var/log/tovanel"}}
                            .dump());
        t.next_handle += 2;
        if (busy && t.page->reply_count == before + 1) {
          ++t.served_while_busy;
        }
        return G_SOURCE_CONTINUE;
      },
      &ticker);
  const bool finished =
      run_until([&] { return page.replies_between(kFirstCall, calls_end) >= 1000; }, 60s);
  g_source_remove(timer);
  EXPECT_TRUE(finished) << "only " << page.replies_between(kFirstCall, calls_end)
                        << " replies within the safety limit";

  // Late or doubled replies would arrive now: the router stops what still
  // runs and joins its workers, and the loop runs what they posted.
  const auto replies = page.replies;
  console.reset();
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(page.replies, replies) << "replies arrived after every call had its one";
  const std::vector<json> none;
  const auto replies_to = [&](std::uint32_t handle) -> const std::vector<json>& {
    const auto it = replies.find(handle);
    return it == replies.end() ? none : it->second;
  };

  EXPECT_GE(ticker.served_while_busy, 20) << "the main loop stalled while calls were in flight";
  EXPECT_EQ(page.folders_opened, static_cast<int>((ticker.next_handle - 10'000) / 2));
  std::map<Kind, int> outcomes;
  for (std::size_t i = 0; i < kind_of.size(); ++i) {
    const std::uint32_t callback = kFirstCall + 2 * static_cast<std::uint32_t>(i);
    const auto& ok = replies_to(callback);
    const auto& failed = replies_to(callback + 1);
    ASSERT_EQ(ok.size() + failed.size(), 1u)
        << "call " << i << " got " << ok.size() << " + " << failed.size() << " replies";
    switch (kind_of[i]) {
    case Kind::Slow:
    case Kind::Fails:
      ASSERT_EQ(ok.size(), 1u) << "call " << i << ": " << failed[0];
      EXPECT_EQ(ok[0]["status"], kind_of[i] == Kind::Slow ? 200 : 500);
      break;
    case Kind::Resets:
    case Kind::ResetsMidBody:
    case Kind::Silent:
      ASSERT_EQ(failed.size(), 1u) << "call " << i << ": " << ok[0];
      EXPECT_TRUE(failed[0].get<std::string>().starts_with("Network Error: ")) << failed[0];
      break;
    }
    ++outcomes[kind_of[i]];
  }
  for (Kind kind : kKinds) {
    EXPECT_EQ(outcomes[kind], share(kind));
    // One connection per call: nothing was retried or sent twice.
    EXPECT_EQ(servers[kind]->connections(), static_cast<std::size_t>(share(kind)));
  }
  for (std::uint32_t handle = 10'000; handle < ticker.next_handle; handle += 2) {
    ASSERT_EQ(replies_to(handle).size(), 1u) << "open_directory " << handle;
    EXPECT_TRUE(replies_to(handle)[0].is_null());
  }

  // The servers go first: what they accepted is theirs, not the console's.
  servers.clear();
  const auto descriptors_after = open_descriptors();
  EXPECT_LE(descriptors_after.size(), descriptors_before)
      << "connections or files left open: " << ::testing::PrintToString(descriptors_after);
}

} // namespace
} // namespace tovanel
