#include "host/facilities/console_modules.hpp"

#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host/common/json.hpp"
#include "host/config/host_config.hpp"
#include "host/facilities/app_facility.hpp"
#include "host/facilities/event_facility.hpp"
#include "host/facilities/notification_facility.hpp"
#include "host/facilities/path_facility.hpp"
#include "host/http/http_facility.hpp"

namespace tovanel::facilities {
namespace {

namespace fs = std::filesystem;
using commands::Reply;
using json = tovanel::Json;

class FakeHost final : public HostPort {
public:
  void run_script(const std::string& script) override { scripts.push_back(script); }
  WindowState window_state() const override { return state; }
  std::optional<MonitorInfo> current_monitor() const override { return monitors.front(); }
  std::optional<MonitorInfo> primary_monitor() const override { return std::nullopt; }
  std::vector<MonitorInfo> available_monitors() const override { return monitors; }

  std::vector<std::string> scripts;
  WindowState state;
  std::vector<MonitorInfo> monitors{{"Xvfb", {0, 0}, {1280, 1024}, 1.0},
                                    {"Side", {1280, 0}, {800, 600}, 2.0}};
};

// The console's own configuration, its data folder under `data_home`.
config::HostConfig console_config(const fs::path& data_home) {
  auto config =
      config::build_host_config(config::console_config_texts(), config::Platform::Linux,
                                [data_home](std::string_view name) -> std::optional<std::string> {
                                  if (name == "XDG_DATA_HOME") {
                                    return data_home.string();
                                  }
                                  return std::nullopt;
                                });
  EXPECT_TRUE(config) << config.error();
  return std::move(config.value());
}

class Router : public ::testing::Test {
protected:
  Router()
      : data_home(fs::temp_directory_path() / ("tovanel-router-" + std::to_string(::getpid()))),
        data(data_home / "Silvanode.Desktop"),
        router(console_router(console_config(data_home), host,
                              [this](const std::vector<std::string>& argv) -> Result<bool> {
                                launched.push_back(argv);
                                if (fail_launch) {
                                  return Error{"Failed to execute child process “xdg-open” (No "
                                               "such file or directory)"};
                                }
                                return true;
                              })) {}

  Reply call(const std::string& module, json message) {
    std::optional<Reply> answer;
    int answers = 0;
    router.dispatch(module, message, [&](Reply r) {
      answer = std::move(r);
      ++answers;
    });
    EXPECT_EQ(answers, 1) << module << " " << message.dump();
    return answer.value_or(Reply::failure("no answer"));
  }

  FakeHost host;
  fs::path data_home;
  fs::path data;
  std::vector<std::vector<std::string>> launched;
  bool fail_launch = false;
  FacilityRouter router;
};

TEST_F(Router, ModulesThatAreNotPresent) {
  for (const std::string module :
       {"Process", "Os", "Dialog", "Cli", "GlobalShortcut", "Clipboard", "Updater", "fs", ""}) {
    const Reply r = call(module, {{"cmd", "anything"}});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.value, "The `" + module +
                           "` module is not enabled. You must enable one of its APIs in the "
                           "allowlist.");
  }
}

TEST_F(Router, RefusedOperationsOfPresentModules) {
  const std::pair<std::string, std::string> cases[] = {
      {"Fs", "removeFile"}, {"Fs", "copyFile"},   {"Fs", "createDir"},        {"Fs", "removeDir"},
      {"Fs", "renameFile"}, {"Shell", "execute"}, {"Shell", "spawn"},         {"Shell", "sidecar"},
      {"App", "show"},      {"App", "hide"},      {"Notification", "notify"}, {"Window", "setSize"},
      {"Window", "close"},  {"Window", "create"}, {"Http", "fetch"},          {"Event", "emitTo"},
      {"Path", "remove"},
  };
  for (const auto& [module, op] : cases) {
    std::string lower = module;
    lower[0] = static_cast<char>(std::tolower(lower[0]));
    const Reply r = call(module, {{"cmd", op}, {"path", "x"}});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.value, "'" + lower + " > " + op + "' not in the allowlist");
  }
  // The router reads the operation for every module, Http included.
  for (const std::string module : {"Fs", "Http"}) {
    EXPECT_EQ(call(module, {{"path", "x"}, {"client", 1}}).value, "missing field `cmd`");
  }
}

// Each module answers every operation that the configuration opens: an
// operation listed but not implemented would come back as a refusal.
TEST_F(Router, EveryOpenOperationReachesItsModule) {
  for (const config::FacilityAccess& access : console_config(data_home).facilities) {
    std::string lower = access.module;
    lower[0] = static_cast<char>(std::tolower(lower[0]));
    for (const std::string& op : access.open) {
      const Reply r = call(access.module, {{"cmd", op}});
      EXPECT_NE(r.value, "'" + lower + " > " + op + "' not in the allowlist")
          << access.module << " " << op;
    }
  }
}

TEST_F(Router, ApplicationAndNotificationAnswers) {
  EXPECT_EQ(call("App", {{"cmd", "getName"}}).value, "TovanelAgent");
  EXPECT_EQ(call("App", {{"cmd", "getVersion"}}).value, "4.1.3");
  const Reply shell = call("App", {{"cmd", "getShellVersion"}});
  EXPECT_EQ(shell.value, shell_version());
  EXPECT_TRUE(shell.value.get<std::string>().starts_with("2.")) << shell.value;
  EXPECT_EQ(call("Notification", {{"cmd", "isPermissionGranted"}}).value, false);
  EXPECT_EQ(call("Notification", {{"cmd", "requestPermission"}}).value, "denied");
}

TEST_F(Router, ShellOpensOnlyWebLinksAndNeverThroughAShell) {
  const Reply ok = call("Shell", {{"cmd", "open"}, {"path", "https://example.com/a b;$(x)"}});
  EXPECT_TRUE(ok.ok) << ok.value;
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", "https://example.com/a b;$(x)"}));

  for (const std::string link : {"file:///etc/passwd", "javascript:alert(1)", " https://x",
                                 "xhttp://x", "HTTPS://upper", "/usr/bin/xterm", "-h"}) {
    const Reply r = call("Shell", {{"cmd", "open"}, {"path", link}});
    EXPECT_FALSE(r.ok) << link;
    EXPECT_EQ(r.value, "link not allowed on the configured scope: " + link);
  }
  EXPECT_EQ(call("Shell", {{"cmd", "open"}, {"path", "http://x"}, {"with", "firefox"}}).value,
            "'shell > open with a program' not in the allowlist");
  EXPECT_EQ(launched.size(), 1u);

  fail_launch = true;
  EXPECT_EQ(call("Shell", {{"cmd", "open"}, {"path", "http://x"}}).value,
            "Failed to open link: Failed to execute child process “xdg-open” (No such file or "
            "directory)");
}

TEST_F(Router, EventsReachTheListenersOfTheirName) {
  const Reply first = call("Event", {{"cmd", "listen"}, {"event", "sync:done"}, {"handler", 11}});
  const Reply second = call("Event", {{"cmd", "listen"}, {"event", "sync:done"}, {"handler", 12}});
  const Reply other = call("Event", {{"cmd", "listen"}, {"event", "other"}, {"handler", 13}});
  ASSERT_TRUE(first.ok && second.ok && other.ok);
  EXPECT_NE(first.value, second.value);

  EXPECT_TRUE(call("Event", {{"cmd", "emit"}, {"event", "sync:done"}, {"payload", {{"n", 1}}}}).ok);
  ASSERT_EQ(host.scripts.size(), 2u);
  EXPECT_EQ(host.scripts[0], event_script(11, "sync:done", first.value, {{"n", 1}}));
  EXPECT_EQ(host.scripts[1], event_script(12, "sync:done", second.value, {{"n", 1}}));

  EXPECT_TRUE(
      call("Event", {{"cmd", "unlisten"}, {"event", "sync:done"}, {"eventId", first.value}}).ok);
  // Unknown ids, or an id under another name, change nothing.
  EXPECT_TRUE(
      call("Event", {{"cmd", "unlisten"}, {"event", "other"}, {"eventId", second.value}}).ok);
  EXPECT_TRUE(call("Event", {{"cmd", "unlisten"}, {"event", "other"}, {"eventId", 999}}).ok);
  host.scripts.clear();
  router.emit("sync:done", "host side");
  ASSERT_EQ(host.scripts.size(), 1u);
  EXPECT_EQ(host.scripts[0], event_script(12, "sync:done", second.value, "host side"));

  EXPECT_EQ(call("Event", {{"cmd", "emit"}, {"event", "bad name!"}}).value,
            "invalid event name `bad name!`: use letters, digits, `-`, `/`, `:` and `_` only");
  EXPECT_EQ(call("Event", {{"cmd", "listen"}, {"event", "x"}}).value, "missing field `handler`");
}

TEST(EventScript, CallsTheHandlerWithTheEventAsJson) {
  const std::string script = event_script(7, "a", 3, {{"text", "quote \" and </script>"}});
  const std::string head = "(function(){var f=window[\"_7\"];if(typeof f===\"function\"){f(";
  ASSERT_TRUE(script.starts_with(head)) << script;
  const auto end = script.find(");}else{");
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(json::parse(script.substr(head.size(), end - head.size())),
            json({{"event", "a"}, {"id", 3}, {"payload", {{"text", "quote \" and </script>"}}}}));
  EXPECT_NE(script.find("console.warn(\"event listener \"+\"_7\"+\" not found\")"),
            std::string::npos);
}

TEST_F(Router, WindowQueriesReadTheHostsState) {
  host.state.scale_factor = 1.5;
  host.state.inner_position = {10, 20};
  host.state.outer_size = {802, 640};
  host.state.maximized = true;
  host.state.theme = "dark";
  const std::pair<std::string, json> cases[] = {
      {"scaleFactor", 1.5},
      {"innerPosition", {{"x", 10}, {"y", 20}}},
      {"outerSize", {{"width", 802}, {"height", 640}}},
      {"isMaximized", true},
      {"isFullscreen", false},
      {"isResizable", true},
      {"theme", "dark"},
      {"currentMonitor",
       {{"name", "Xvfb"},
        {"position", {{"x", 0}, {"y", 0}}},
        {"size", {{"width", 1280}, {"height", 1024}}},
        {"scaleFactor", 1.0}}},
      {"primaryMonitor", nullptr},
  };
  for (const auto& [op, expected] : cases) {
    const Reply r = call("Window", {{"cmd", op}});
    EXPECT_TRUE(r.ok) << op;
    // Member order is not part of these answers.
    EXPECT_EQ(nlohmann::json(r.value), nlohmann::json(expected)) << op;
  }
  EXPECT_EQ(call("Window", {{"cmd", "availableMonitors"}}).value.size(), 2u);
  EXPECT_TRUE(call("Window", {{"cmd", "isVisible"}, {"label", "main"}}).ok);
  EXPECT_EQ(call("Window", {{"cmd", "isVisible"}, {"label", "other"}}).value,
            "window not found: other");
}

TEST_F(Router, PathUtilities) {
  const std::pair<json, json> cases[] = {
      {{{"cmd", "normalize"}, {"path", "/a/./b/../c/"}}, "/a/c"},
      {{{"cmd", "normalize"}, {"path", ""}}, "."},
      {{{"cmd", "join"}, {"paths", {"a", "b/../c", "d.txt"}}}, "a/c/d.txt"},
      {{{"cmd", "join"}, {"paths", {"a", "/abs", "x"}}}, "/abs/x"},
      {{{"cmd", "resolve"}, {"paths", {"/base", "x", "../y"}}}, "/base/y"},
      {{{"cmd", "dirname"}, {"path", "/a/b/c.txt"}}, "/a/b"},
      {{{"cmd", "dirname"}, {"path", "/a"}}, "/"},
      {{{"cmd", "extname"}, {"path", "/a/b.tar.gz"}}, "gz"},
      {{{"cmd", "extname"}, {"path", "/a/README"}}, ""},
      {{{"cmd", "basename"}, {"path", "/a/b.txt/"}}, "b.txt"},
      {{{"cmd", "basename"}, {"path", "/a/b.txt"}, {"ext", ".txt"}}, "b"},
      {{{"cmd", "basename"}, {"path", "/a/b.txt"}, {"ext", "txt"}}, "b"},
      {{{"cmd", "isAbsolute"}, {"path", "/a"}}, true},
      {{{"cmd", "isAbsolute"}, {"path", "a/b"}}, false},
      {{{"cmd", "resolveDirectory"}, {"directory", "AppLocalData"}, {"path", "x/../y.json"}},
       (data / "y.json").string()},
      {{{"cmd", "resolveDirectory"}, {"directory", "AppLog"}}, (data / "logs").string()},
  };
  for (const auto& [message, expected] : cases) {
    const Reply r = call("Path", message);
    EXPECT_TRUE(r.ok) << message.dump() << ": " << r.value;
    EXPECT_EQ(r.value, expected) << message.dump();
  }
  const Reply relative = call("Path", {{"cmd", "resolve"}, {"paths", {"x"}}});
  EXPECT_EQ(relative.value, (fs::current_path() / "x").string());

  const std::pair<json, std::string> errors[] = {
      {{{"cmd", "dirname"}, {"path", "/"}}, "`/` has no parent folder"},
      {{{"cmd", "dirname"}, {"path", "file"}}, "`file` has no parent folder"},
      {{{"cmd", "basename"}, {"path", "/"}}, "`/` has no base name"},
      {{{"cmd", "resolveDirectory"}, {"directory", "Windows"}}, "unknown base folder `Windows`"},
      {{{"cmd", "join"}, {"paths", "a"}},
       "`paths`: invalid type: string \"a\", expected a sequence of strings"},
      {{{"cmd", "normalize"}}, "missing field `path`"},
  };
  for (const auto& [message, text] : errors) {
    const Reply r = call("Path", message);
    EXPECT_FALSE(r.ok) << message.dump();
    EXPECT_EQ(r.value, text) << message.dump();
  }
}

TEST_F(Router, FilesStayInTheDataFolderAndOutOfTheWebViewsProfile) {
  fs::create_directories(data / "webview" / "localstorage");
  const std::string profile = (data / "webview").string();
  for (const std::string& path : {std::string("/etc/passwd"), profile, profile + "/localstorage",
                                  (data / "localstorage").string()}) {
    const Reply r = call("Fs", {{"cmd", "exists"}, {"path", path}});
    EXPECT_EQ(r.value, "path not allowed on the configured scope: " + path);
  }
  EXPECT_EQ(call("Fs", {{"cmd", "exists"}, {"path", data.string()}}).value, true);
  fs::remove_all(data_home);
}

TEST_F(Router, OperationsOutsideTheTableAreRefusedBeforeAnyFacility) {
  // Refused by the table even though the facility would answer it.
  config::HostConfig config = console_config(data_home);
  for (auto& access : config.facilities) {
    if (access.module == "App") {
      access.open = {"getName"};
    }
  }
  FacilityRouter narrow =
      console_router(config, host, [](const auto&) -> Result<bool> { return true; });
  std::optional<Reply> answer;
  narrow.dispatch("App", {{"cmd", "getVersion"}}, [&](Reply r) { answer = std::move(r); });
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->value, "'app > getVersion' not in the allowlist");
  narrow.dispatch("App", {{"cmd", "getName"}}, [&](Reply r) { answer = std::move(r); });
  EXPECT_EQ(answer->value, "TovanelAgent");
}

TEST_F(Router, WithoutATableTheImplementedOperationsAreOpen) {
  FacilitySettings settings = facility_settings(console_config(data_home));
  settings.access.reset();
  FacilityRouter open =
      console_router(std::move(settings), host, [](const auto&) -> Result<bool> { return true; });
  const std::tuple<std::string, std::string, bool, std::string> cases[] = {
      {"App", "getVersion", true, "4.1.3"},
      {"Http", "dropClient", true, ""},
      {"Fs", "removeFile", false, "'fs > removeFile' not in the allowlist"},
      {"Process", "exit", false,
       "The `Process` module is not enabled. You must enable one of its APIs in the allowlist."},
  };
  for (const auto& [module, op, ok, text] : cases) {
    std::optional<Reply> answer;
    open.dispatch(module, {{"cmd", op}, {"client", 1}}, [&](Reply r) { answer = std::move(r); });
    ASSERT_TRUE(answer) << module << " " << op;
    EXPECT_EQ(answer->ok, ok) << module << " " << op;
    if (!text.empty()) {
      EXPECT_EQ(answer->value, text);
    }
  }
}

// A program may hold fewer modules than the table lists (the Windows program
// holds only Http): a module is present only when held and listed.
TEST_F(Router, AModuleMustBeHeldAndListed) {
  config::HostConfig config = console_config(data_home);
  std::erase_if(config.facilities,
                [](const config::FacilityAccess& a) { return a.module == "Notification"; });
  FacilityRouter::Modules modules;
  modules.emplace("Http", std::make_unique<http::HttpFacility>(config.http_allowlist, "T/1"));
  modules.emplace("Notification", std::make_unique<NotificationFacility>());
  FacilityRouter partial(std::move(modules), config.facilities);
  const std::tuple<std::string, std::string, bool> cases[] = {
      {"Http", "createClient", true},
      {"Fs", "exists", false},                        // listed, not held
      {"Notification", "isPermissionGranted", false}, // held, not listed
  };
  for (const auto& [module, op, ok] : cases) {
    std::optional<Reply> answer;
    partial.dispatch(module, {{"cmd", op}, {"path", "x"}}, [&](Reply r) { answer = std::move(r); });
    ASSERT_TRUE(answer) << module;
    EXPECT_EQ(answer->ok, ok) << module << " " << answer->value;
    if (!ok) {
      EXPECT_EQ(answer->value, "The `" + module +
                                   "` module is not enabled. You must enable one of its APIs in "
                                   "the allowlist.");
    }
  }
}

TEST_F(Router, HttpIsRoutedToTheHttpFacility) {
  const Reply created = call("Http", {{"cmd", "createClient"}});
  ASSERT_TRUE(created.ok);
  const Reply refused =
      call("Http", {{"cmd", "httpRequest"},
                    {"client", created.value},
                    {"options", {{"method", "GET"}, {"url", "http://localhost:9001/x"}}}});
  EXPECT_EQ(refused.value, "url not allowed on the configured scope: http://localhost:9001/x");
}

} // namespace
} // namespace tovanel::facilities
