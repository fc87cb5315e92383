#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "host/config/host_config.hpp"
#include "host/config/url/canonical_url.hpp"

namespace {

using namespace tovanel::config;

EnvironmentLookup fake_environment(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
    const auto it = variables.find(std::string(name));
    if (it == variables.end()) {
      return std::nullopt;
    }
    return it->second;
  };
}

const EnvironmentLookup kHome = fake_environment({{"HOME", "/home/ops"}});

// What start-up makes of the compiled-in texts: each parses, and the parsed
// forms behave as the texts say.
TEST(HostConfig, CompiledInValuesAllParse) {
  const auto built = build_host_config(console_config_texts(), Platform::Linux, kHome);
  ASSERT_TRUE(built.ok()) << built.error();
  const HostConfig& c = built.value();

  EXPECT_EQ(to_string(c.identity.version), c.identity.version_text);
  const auto& icon = c.main_window.icon;
  EXPECT_EQ(icon.rgba.size(), static_cast<std::size_t>(icon.width * icon.height * 4));

  EXPECT_TRUE(c.http_allowlist.admits(canonical_url("http://localhost:9000/api").value()));
  EXPECT_TRUE(std::regex_search("https://example.com/help", c.shell_open_pattern));
  EXPECT_TRUE(std::regex_search("http://x/", c.shell_open_pattern));
  EXPECT_FALSE(std::regex_search("file:///etc/passwd", c.shell_open_pattern));
  EXPECT_FALSE(std::regex_search(" https://x/", c.shell_open_pattern));

  EXPECT_EQ(c.data_folders.app_local_data, "/home/ops/.local/share/Silvanode.Desktop");
  EXPECT_EQ(c.data_folders.web_view_data, "/home/ops/.local/share/Silvanode.Desktop/webview");
}

TEST(HostConfig, ModulesOutsideTheTableAreAbsent) {
  const auto c = build_host_config(console_config_texts(), Platform::Linux, kHome);
  ASSERT_TRUE(c.ok());
  for (const char* absent : {"Process", "Os", "Dialog", "Cli", "GlobalShortcut", "Clipboard"}) {
    EXPECT_EQ(c.value().facility(absent), nullptr) << absent;
  }
}

TEST(HostConfig, AValueThatDoesNotParseStopsStartUp) {
  struct Case {
    const char* what;
    ConfigTexts texts;
    std::string error;
  };
  const auto with = [](auto change) {
    ConfigTexts t = console_config_texts();
    change(t);
    return t;
  };
  const Case cases[] = {
      {"version", with([](ConfigTexts& t) { t.version = "4.1"; }),
       "`4.1` is not a semantic version"},
      {"shell pattern", with([](ConfigTexts& t) { t.shell_open_pattern = "^https?://("; }),
       "the shell-open pattern `^https?://(` is not a valid regular expression: "},
      {"allowlist glob", with([](ConfigTexts& t) { t.http_allowlist.push_back("http://h/a**"); }),
       "scoped URL is not a valid glob pattern: `http://h/a**`"},
      {"allowlist URL", with([](ConfigTexts& t) { t.http_allowlist.push_back("localhost/*"); }),
       "scoped URL `localhost/*` is not a valid URL: relative URL without a base"},
  };
  for (const auto& c : cases) {
    const auto built = build_host_config(c.texts, Platform::Linux, kHome);
    ASSERT_FALSE(built.ok()) << c.what;
    EXPECT_TRUE(built.error().starts_with(c.error)) << c.what << ": " << built.error();
  }
  const auto no_home =
      build_host_config(console_config_texts(), Platform::Linux, fake_environment({}));
  ASSERT_FALSE(no_home.ok());
  EXPECT_TRUE(no_home.error().starts_with("cannot find the local data folder: "));
}

TEST(SemanticVersion, ParsesOnlyWellFormedVersions) {
  const std::pair<const char*, SemanticVersion> good[] = {
      {"4.1.3", {4, 1, 3, "", ""}},
      {"0.0.0", {0, 0, 0, "", ""}},
      {"10.20.30-rc.1+build.5", {10, 20, 30, "rc.1", "build.5"}},
      {"1.0.0-alpha-beta", {1, 0, 0, "alpha-beta", ""}},
      {"1.0.0+001", {1, 0, 0, "", "001"}}, // leading zeros are fine in build data
      {"18446744073709551615.0.0", {18446744073709551615ull, 0, 0, "", ""}},
  };
  for (const auto& [text, expected] : good) {
    const auto v = parse_semantic_version(text);
    ASSERT_TRUE(v.ok()) << text;
    EXPECT_EQ(v.value(), expected) << text;
    EXPECT_EQ(to_string(v.value()), text);
  }
  for (const char* bad :
       {"", "4", "4.1", "4.1.3.0", "04.1.3", "4.01.3", "v4.1.3", "4.1.3-", "4.1.3+", "4.1.3-rc..1",
        "4.1.3-01", "4.1.3-r c", "4..3", "4.1.-3", " 4.1.3", "18446744073709551616.0.0"}) {
    const auto v = parse_semantic_version(bad);
    ASSERT_FALSE(v.ok()) << bad;
    EXPECT_EQ(v.error(), "`" + std::string(bad) + "` is not a semantic version");
  }
}

TEST(LocalDataFolder, FollowsEachPlatformsRules) {
  struct Case {
    Platform platform;
    std::map<std::string, std::string> environment;
    std::string expected; // "" for an error
  };
  const Case cases[] = {
      {Platform::Linux, {{"HOME", "/home/ops"}}, "/home/ops/.local/share/Silvanode.Desktop"},
      {Platform::Linux, {{"HOME", "/home/ops/"}}, "/home/ops/.local/share/Silvanode.Desktop"},
      {Platform::Linux,
       {{"HOME", "/home/ops"}, {"XDG_DATA_HOME", "/srv/data"}},
       "/srv/data/Silvanode.Desktop"},
      {Platform::Linux, {{"XDG_DATA_HOME", "/"}}, "/Silvanode.Desktop"},
      // a relative or empty XDG_DATA_HOME is ignored
      {Platform::Linux,
       {{"HOME", "/home/ops"}, {"XDG_DATA_HOME", "data"}},
       "/home/ops/.local/share/Silvanode.Desktop"},
      {Platform::Linux,
       {{"HOME", "/home/ops"}, {"XDG_DATA_HOME", ""}},
       "/home/ops/.local/share/Silvanode.Desktop"},
      {Platform::Linux, {}, ""},
      {Platform::Linux, {{"HOME", "relative"}}, ""},
      {Platform::Windows,
       {{"LOCALAPPDATA", "C:\\Users\\ops\\AppData\\Local"}},
       "C:\\Users\\ops\\AppData\\Local\\Silvanode.Desktop"},
      {Platform::Windows, {{"LOCALAPPDATA", "D:\\Local\\"}}, "D:\\Local\\Silvanode.Desktop"},
      {Platform::Windows,
       {{"LOCALAPPDATA", "\\\\server\\profiles\\ops"}},
       "\\\\server\\profiles\\ops\\Silvanode.Desktop"},
      {Platform::Windows, {{"HOME", "/home/ops"}}, ""},
      {Platform::Windows, {{"LOCALAPPDATA", "AppData"}}, ""},
  };
  for (const auto& c : cases) {
    const auto folder =
        local_data_folder(c.platform, fake_environment(c.environment), "Silvanode.Desktop");
    if (c.expected.empty()) {
      ASSERT_FALSE(folder.ok()) << folder.value();
      EXPECT_TRUE(folder.error().starts_with("cannot find the local data folder: "));
    } else {
      ASSERT_TRUE(folder.ok()) << folder.error();
      EXPECT_EQ(folder.value(), c.expected);
    }
  }
}

TEST(HostConfig, WebViewProfileIsASubfolderKeptOutOfTheFilesScope) {
  const struct {
    Platform platform;
    std::string variable, value, profile, earlier_storage;
  } cases[] = {
      {Platform::Linux, "HOME", "/home/ops", "/home/ops/.local/share/Silvanode.Desktop/webview",
       "/home/ops/.local/share/Silvanode.Desktop/localstorage"},
      {Platform::Windows, "LOCALAPPDATA", "C:\\Users\\ops\\AppData\\Local",
       "C:\\Users\\ops\\AppData\\Local\\Silvanode.Desktop\\webview",
       "C:\\Users\\ops\\AppData\\Local\\Silvanode.Desktop\\EBWebView"},
  };
  for (const auto& c : cases) {
    const auto config = build_host_config(console_config_texts(), c.platform,
                                          fake_environment({{c.variable, c.value}}));
    ASSERT_TRUE(config.ok()) << config.error();
    const DataFolders& folders = config.value().data_folders;
    EXPECT_EQ(folders.web_view_data, c.profile);
    const auto& out = folders.outside_files_scope;
    for (const std::string& refused : {c.profile, c.profile + ".moving", c.earlier_storage}) {
      EXPECT_NE(std::find(out.begin(), out.end(), refused), out.end()) << refused;
    }
    EXPECT_EQ(std::find(out.begin(), out.end(), folders.app_local_data), out.end());
  }
}

} // namespace
