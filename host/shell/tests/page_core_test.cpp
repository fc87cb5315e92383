#include "host/shell/page_core.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/shell/private_origin.hpp"

namespace tovanel::shell {
namespace {

using std::chrono::seconds;
using Step = PageFailureAction::Step;

// A core on the custom-scheme origin, with every effect recorded.
struct Fixture {
  std::vector<std::string> asked;    // the asset store's requests
  std::vector<std::string> messages; // what reached the command channel
  std::vector<std::string> lines;    // the diagnostic lines
  std::chrono::steady_clock::time_point now{};
  PageCore core{
      PageSetup{std::string(kPrivateOrigin), "index.html", browser_rules(false)},
      [this](std::string_view url, std::string_view origin) -> Result<assets::AssetResponse> {
        asked.emplace_back(url);
        assets::AssetResponse file;
        file.content_type = "text/html";
        file.allow_origin = origin;
        return file;
      },
      [this](std::string_view text) { messages.emplace_back(text); },
      [this](std::string_view line) { lines.emplace_back(line); }, [this] { return now; }};

  void at(int second) { now = std::chrono::steady_clock::time_point{} + seconds(second); }
};

TEST(PageCore, StartsOnTheStartPageOfItsOrigin) {
  Fixture f;
  EXPECT_EQ(f.core.start_url(), "tovanel://localhost/index.html");
  EXPECT_EQ(f.core.origin(), kPrivateOrigin);
  EXPECT_FALSE(f.core.rules().dev_tools);
  EXPECT_FALSE(f.core.closed());
  EXPECT_TRUE(f.core.takes_scripts());
}

// Only the origin's addresses reach the asset store; the answer is the store's.
TEST(PageCore, ResourcesOfTheOriginOnly) {
  const struct {
    std::string_view url;
    bool served;
  } cases[] = {
      {"tovanel://localhost/index.html", true},
      {"tovanel://localhost/_app/x.js?v=1", true},
      {"tovanel://localhost.example/index.html", false},
      {"tovanel://evil/index.html", false},
      {"http://tovanel.localhost/index.html", false},
  };
  for (const auto& c : cases) {
    Fixture f;
    const auto answer = f.core.resource(c.url);
    EXPECT_EQ(static_cast<bool>(answer), c.served) << c.url;
    EXPECT_EQ(f.asked.size(), c.served ? 1u : 0u) << c.url;
    if (answer) {
      EXPECT_EQ(answer.value().allow_origin, kPrivateOrigin);
    } else {
      EXPECT_EQ(answer.error(), "not an address of the console: " + std::string(c.url));
    }
  }
}

TEST(PageCore, NavigationsNewWindowsAndDownloads) {
  Fixture f;
  EXPECT_TRUE(f.core.navigation("tovanel://localhost/register"));
  EXPECT_TRUE(f.core.navigation("about:srcdoc"));
  EXPECT_TRUE(f.lines.empty());
  EXPECT_FALSE(f.core.navigation("https://example.com/"));
  f.core.new_window("tovanel://localhost/index.html"); // even the console's own page
  EXPECT_FALSE(f.core.download("tovanel://localhost/log.txt"));
  EXPECT_EQ(f.lines, (std::vector<std::string>{
                         "Navigation to https://example.com/ refused: the window shows only the "
                         "console's pages",
                         "Navigation to tovanel://localhost/index.html refused: the window shows "
                         "only the console's pages",
                         "Download of tovanel://localhost/log.txt refused: the window keeps no "
                         "files",
                     }));
}

TEST(PageCore, MessagesOfTheOriginsTopDocumentReachTheChannel) {
  Fixture f;
  f.core.document_committed("tovanel://localhost/index.html");
  f.core.message(f.core.document(), true, "{\"id\":1}");
  f.core.message("https://example.com/", true, "{\"id\":2}");
  f.core.message(f.core.document(), false, "");
  f.core.frame_message();
  EXPECT_EQ(f.messages, std::vector<std::string>{"{\"id\":1}"});
  EXPECT_EQ(f.lines,
            (std::vector<std::string>{
                "Command message dropped: the window is not showing the console's own page",
                "Command message dropped: it is not text",
                "Command message dropped: it came from a frame, not from the console's page"}));
}

TEST(PageCore, AFailureReloadsAndASecondWithinAMinuteEndsTheRun) {
  Fixture f;
  EXPECT_EQ(f.core.process_ended(PageProcessEnd::crashed), Step::reload);
  EXPECT_EQ(f.lines, std::vector<std::string>{
                         "the web view's process crashed: loading the console's page again"});
  EXPECT_FALSE(f.core.failure());
  f.at(59);
  EXPECT_EQ(f.core.process_ended(PageProcessEnd::out_of_memory), Step::end_run);
  EXPECT_EQ(f.core.failure(), "the web view's process exceeded its memory limit");
  EXPECT_EQ(f.lines.size(), 1u); // the run's error is the program's to write
}

TEST(PageCore, TheFirstFailureOfTheRunIsKept) {
  Fixture f;
  f.core.fail("cannot create the web view: E_FAIL");
  f.core.process_ended(PageProcessEnd::crashed);
  f.core.process_ended(PageProcessEnd::crashed);
  f.core.fail("later");
  EXPECT_EQ(f.core.failure(), "cannot create the web view: E_FAIL");
}

TEST(PageCore, UnresponsiveReportsCountOnlyWithoutAnAnswerBetween) {
  Fixture f;
  EXPECT_EQ(f.core.unresponsive(), Step::carry_on);
  f.at(29);
  f.core.responsive();
  f.at(31);
  EXPECT_EQ(f.core.unresponsive(), Step::carry_on);
  f.at(61);
  EXPECT_EQ(f.core.unresponsive(), Step::reload);
}

// After close the page's events have no window and no channel to go to.
TEST(PageCore, OnceClosedNothingReachesTheChannelOrTheStore) {
  Fixture f;
  f.core.document_committed("tovanel://localhost/index.html");
  f.core.close();
  f.core.message(f.core.document(), true, "{\"id\":1}");
  const auto answer = f.core.resource("tovanel://localhost/index.html");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), kClosedResourceRefusal);
  EXPECT_EQ(f.core.process_ended(PageProcessEnd::crashed), Step::carry_on);
  f.at(10);
  EXPECT_EQ(f.core.process_ended(PageProcessEnd::crashed), Step::carry_on);
  EXPECT_FALSE(f.core.takes_scripts());
  EXPECT_TRUE(f.messages.empty());
  EXPECT_TRUE(f.asked.empty());
  EXPECT_TRUE(f.lines.empty());
  EXPECT_FALSE(f.core.failure());
}

} // namespace
} // namespace tovanel::shell
