// The facility router with the console's configuration: what is present,
// what is refused, and each facility's answers through it. Runs on Linux and,
// cross-built, under Wine; the path tables hold each platform's own forms.
#include "host/facilities/console_modules.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "host/commands/tests/read_script_value.hpp"
#include "host/facilities/app_facility.hpp"
#include "host/facilities/event_facility.hpp"
#include "host/facilities/notification_facility.hpp"
#include "host/facilities/path_facility.hpp"
#include "host/facilities/tests/router_fixture.hpp"
#include "host/http/http_facility.hpp"

namespace tovanel::facilities {
namespace {

using namespace router_test;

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
  // The shell's version comes from the shell showing the page.
  EXPECT_EQ(call("App", {{"cmd", "getShellVersion"}}).value, host.shell_version());
  EXPECT_EQ(call("Notification", {{"cmd", "isPermissionGranted"}}).value, false);
  EXPECT_EQ(call("Notification", {{"cmd", "requestPermission"}}).value, "denied");
}

TEST_F(Router, ShellOpensOnlyWebLinksAndNeverThroughAShell) {
  const Reply ok = call("Shell", {{"cmd", "open"}, {"path", "https://example.com/a b;$(x)"}});
  EXPECT_TRUE(ok.ok) << ok.value;
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/a b;$(x)"}));

  for (const std::string link : {"file:///etc/passwd", "javascript:alert(1)", " https://x",
                                 "xhttp://x", "HTTPS://upper", "/usr/bin/xterm", "-h"}) {
    const Reply r = call("Shell", {{"cmd", "open"}, {"path", link}});
    EXPECT_FALSE(r.ok) << link;
    EXPECT_EQ(r.value, "link not allowed on the configured scope: " + link);
  }
  EXPECT_EQ(call("Shell", {{"cmd", "open"}, {"path", "http://x"}, {"with", "firefox"}}).value,
            "'shell > open with a program' not in the allowlist");
  EXPECT_EQ(opened.size(), 1u);

  fail_open = true;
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

TEST(EventScript, CallsTheHandlerWithTheEventAsEveryReplyIs) {
  const std::string script = event_script(7, "a", 3, {{"text", "quote \" and </script>"}});
  const std::string head = "(function(){var f=window[\"_7\"];if(typeof f===\"function\"){f(";
  ASSERT_TRUE(script.starts_with(head)) << script;
  const auto end = script.find(");}else{");
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(commands::read_script_value(script.substr(head.size(), end - head.size())),
            json({{"event", "a"}, {"id", 3}, {"payload", {{"text", "quote \" and </script>"}}}}));
  EXPECT_NE(script.find("console.warn(\"event listener _7 not found\")"), std::string::npos);
}

// The page's payload goes on as the page wrote it: members in their order,
// and no raw U+2028 or U+2029, which would end a script line.
TEST_F(Router, EmittedPayloadKeepsItsOrderAndStaysAscii) {
  const Reply listener = call("Event", {{"cmd", "listen"}, {"event", "e"}, {"handler", 5}});
  ASSERT_TRUE(listener.ok);
  const auto message = parse_json(R"({"cmd":"emit","event":"e","payload":)"
                                  R"({"z":1,"a":"line\u2028para\u2029","m":{"y":2,"b":3}}})");
  ASSERT_TRUE(message);
  EXPECT_TRUE(call("Event", message.value()).ok);
  ASSERT_EQ(host.scripts.size(), 1u);
  const std::string& script = host.scripts[0];
  EXPECT_TRUE(std::all_of(script.begin(), script.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  })) << script;
  const auto start = script.find("JSON.parse(");
  const auto end = script.find(");}else{");
  ASSERT_NE(start, std::string::npos);
  const json delivered =
      commands::read_script_value(script.substr(start, end - start)).value_or(json());
  EXPECT_EQ(delivered.at("payload").dump(-1, ' ', true),
            R"({"z":1,"a":"line\u2028para\u2029","m":{"y":2,"b":3}})");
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

// Paths as this platform writes them: "/" becomes "\\" on Windows.
std::string native(std::string path) {
  if (fs::path::preferred_separator == '\\') {
    std::replace(path.begin(), path.end(), '/', '\\');
  }
  return path;
}

TEST_F(Router, PathUtilities) {
  std::vector<std::pair<json, json>> cases = {
      {{{"cmd", "normalize"}, {"path", ""}}, "."},
      {{{"cmd", "normalize"}, {"path", "a/./b/../c/"}}, native("a/c")},
      {{{"cmd", "join"}, {"paths", {"a", "b/../c", "d.txt"}}}, native("a/c/d.txt")},
      {{{"cmd", "dirname"}, {"path", "a/b/c.txt"}}, native("a/b")},
      {{{"cmd", "extname"}, {"path", "a/b.tar.gz"}}, "gz"},
      {{{"cmd", "extname"}, {"path", "a/README"}}, ""},
      {{{"cmd", "basename"}, {"path", "a/b.txt/"}}, "b.txt"},
      {{{"cmd", "basename"}, {"path", "a/b.txt"}, {"ext", ".txt"}}, "b"},
      {{{"cmd", "basename"}, {"path", "a/b.txt"}, {"ext", "txt"}}, "b"},
      {{{"cmd", "isAbsolute"}, {"path", "a/b"}}, false},
      {{{"cmd", "resolveDirectory"}, {"directory", "AppLocalData"}, {"path", "x/../y.json"}},
       path_text(data / "y.json")},
      {{{"cmd", "resolveDirectory"}, {"directory", "AppLog"}}, path_text(data / "logs")},
  };
  std::vector<std::pair<json, std::string>> errors = {
      {{{"cmd", "dirname"}, {"path", "file"}}, "`file` has no parent folder"},
      {{{"cmd", "resolveDirectory"}, {"directory", "Windows"}}, "unknown base folder `Windows`"},
      {{{"cmd", "join"}, {"paths", "a"}},
       "`paths`: invalid type: string \"a\", expected a sequence of strings"},
      {{{"cmd", "normalize"}}, "missing field `path`"},
  };
  if (config::build_platform() == config::Platform::Windows) {
    // Either separator separates; a path is absolute with a drive or a server.
    cases.insert(
        cases.end(),
        {
            {{{"cmd", "normalize"}, {"path", "C:/a/./b\\../c\\"}}, "C:\\a\\c"},
            {{{"cmd", "normalize"}, {"path", "C:/"}}, "C:\\"},
            {{{"cmd", "join"}, {"paths", {"a", "C:\\abs", "x"}}}, "C:\\abs\\x"},
            {{{"cmd", "resolve"}, {"paths", {"C:\\base", "x", "..\\y"}}}, "C:\\base\\y"},
            {{{"cmd", "dirname"}, {"path", "C:\\a\\b/c.txt"}}, "C:\\a\\b"},
            {{{"cmd", "dirname"}, {"path", "C:\\a"}}, "C:\\"},
            {{{"cmd", "basename"}, {"path", "a\\b.txt"}}, "b.txt"},
            {{{"cmd", "isAbsolute"}, {"path", "C:\\a"}}, true},
            {{{"cmd", "isAbsolute"}, {"path", "\\\\server\\share\\a"}}, true},
            {{{"cmd", "normalize"}, {"path", "//server/share/x/../y/"}}, "\\\\server\\share\\y"},
            {{{"cmd", "dirname"}, {"path", "\\\\server\\share\\a"}}, "\\\\server\\share"},
            {{{"cmd", "isAbsolute"}, {"path", "\\a"}}, false}, // the current drive's root
            {{{"cmd", "isAbsolute"}, {"path", "C:a"}}, false}, // relative to C:'s current folder
        });
    errors.insert(errors.end(),
                  {
                      {{{"cmd", "dirname"}, {"path", "C:\\"}}, "`C:\\` has no parent folder"},
                      {{{"cmd", "basename"}, {"path", "C:\\"}}, "`C:\\` has no base name"},
                  });
  } else {
    cases.insert(
        cases.end(),
        {
            {{{"cmd", "normalize"}, {"path", "/a/./b/../c/"}}, "/a/c"},
            {{{"cmd", "join"}, {"paths", {"a", "/abs", "x"}}}, "/abs/x"},
            {{{"cmd", "resolve"}, {"paths", {"/base", "x", "../y"}}}, "/base/y"},
            {{{"cmd", "dirname"}, {"path", "/a"}}, "/"},
            {{{"cmd", "basename"}, {"path", "a\\b.txt"}}, "a\\b.txt"}, // "\\" is part of a name
            {{{"cmd", "isAbsolute"}, {"path", "/a"}}, true},
        });
    errors.insert(errors.end(),
                  {
                      {{{"cmd", "dirname"}, {"path", "/"}}, "`/` has no parent folder"},
                      {{{"cmd", "basename"}, {"path", "/"}}, "`/` has no base name"},
                  });
  }
  for (const auto& [message, expected] : cases) {
    const Reply r = call("Path", message);
    EXPECT_TRUE(r.ok) << message.dump() << ": " << r.value;
    EXPECT_EQ(r.value, expected) << message.dump();
  }
  const Reply relative = call("Path", {{"cmd", "resolve"}, {"paths", {"x"}}});
  EXPECT_EQ(relative.value, path_text(fs::current_path() / "x"));

  for (const auto& [message, text] : errors) {
    const Reply r = call("Path", message);
    EXPECT_FALSE(r.ok) << message.dump();
    EXPECT_EQ(r.value, text) << message.dump();
  }
}

TEST_F(Router, FilesStayInTheDataFolderAndOutOfTheWebViewsProfile) {
  fs::create_directories(data / "webview" / "localstorage");
  std::ofstream(data_home / "outside.txt") << "outside";
  const std::string profile = path_text(data / "webview");
  for (const std::string& path :
       {path_text(data_home / "outside.txt"), profile, path_text(data / "webview" / "localstorage"),
        path_text(data / "localstorage"), std::string("../outside.txt")}) {
    const Reply r = call("Fs", {{"cmd", "exists"}, {"path", path}});
    EXPECT_EQ(r.value, "path not allowed on the configured scope: " + path);
  }
  EXPECT_EQ(call("Fs", {{"cmd", "exists"}, {"path", path_text(data)}}).value, true);
}

TEST_F(Router, FilesReadWriteAndListInsideTheDataFolder) {
  fs::create_directories(data / "sub");
  const std::pair<json, json> steps[] = {
      {{{"cmd", "writeFile"}, {"path", "notes.txt"}, {"contents", "caf\u00e9"}}, nullptr},
      {{{"cmd", "readTextFile"}, {"path", "notes.txt"}}, "caf\u00e9"},
      {{{"cmd", "writeFile"}, {"path", native("sub/bytes.bin")}, {"contents", {0, 255, 10}}},
       nullptr},
      {{{"cmd", "readFile"}, {"path", path_text(data / "sub" / "bytes.bin")}}, {0, 255, 10}},
      {{{"cmd", "writeFile"}, {"path", "notes.txt"}, {"contents", "x"}}, nullptr}, // replaced
      {{{"cmd", "readTextFile"}, {"path", "notes.txt"}}, "x"},
      {{{"cmd", "exists"}, {"path", "notes.txt"}}, true},
      {{{"cmd", "exists"}, {"path", "missing.txt"}}, false},
      {{{"cmd", "readDir"}, {"path", path_text(data)}},
       {{{"name", "notes.txt"},
         {"path", path_text(data / "notes.txt")},
         {"isDirectory", false},
         {"isFile", true},
         {"isSymlink", false}},
        {{"name", "sub"},
         {"path", path_text(data / "sub")},
         {"isDirectory", true},
         {"isFile", false},
         {"isSymlink", false}}}},
  };
  for (const auto& [message, expected] : steps) {
    const Reply r = call("Fs", message);
    EXPECT_TRUE(r.ok) << message.dump() << ": " << r.value;
    EXPECT_EQ(nlohmann::json(r.value), nlohmann::json(expected)) << message.dump();
  }

  // The system's text and number, after the path that was opened.
  const Reply missing = call("Fs", {{"cmd", "readTextFile"}, {"path", "missing.txt"}});
  EXPECT_FALSE(missing.ok);
  const std::string text = missing.value.get<std::string>();
  EXPECT_TRUE(text.starts_with("failed to open file `")) << text;
  EXPECT_NE(text.find("missing.txt`: "), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with(" (os error 2)")) << text; // ENOENT, ERROR_FILE_NOT_FOUND
  const Reply folder = call("Fs", {{"cmd", "readDir"}, {"path", "notes.txt"}});
  EXPECT_TRUE(folder.value.get<std::string>().starts_with("failed to read folder `"))
      << folder.value;

  const std::pair<json, std::string> refused[] = {
      {{{"cmd", "writeFile"}, {"path", "a.txt"}}, "missing field `contents`"},
      {{{"cmd", "writeFile"}, {"path", "a.txt"}, {"contents", {1, 256}}},
       "`contents`: invalid type: integer `256`, expected a byte from 0 to 255"},
      {{{"cmd", "readFile"}}, "missing field `path`"},
  };
  for (const auto& [message, expected] : refused) {
    EXPECT_EQ(call("Fs", message).value, expected) << message.dump();
  }
  EXPECT_FALSE(fs::exists(data / "a.txt"));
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
      console_router(config, host, [](const std::string&) -> Result<void> { return {}; });
  std::optional<Reply> answer;
  narrow.dispatch("App", {{"cmd", "getVersion"}}, [&](Reply r) { answer = std::move(r); });
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->value, "'app > getVersion' not in the allowlist");
  narrow.dispatch("App", {{"cmd", "getName"}}, [&](Reply r) { answer = std::move(r); });
  EXPECT_EQ(answer->value, "TovanelAgent");
}

// The configuration and each module's table agree at compile time; a
// configuration changed by hand that opens what a module lacks still gets one
// answer, not a crash.
TEST_F(Router, AnOperationOpenedButNotInTheModulesTableIsAnswered) {
  config::HostConfig config = console_config(data_home);
  for (auto& access : config.facilities) {
    if (access.module == "App") {
      access.open.push_back("show");
    }
  }
  FacilityRouter wide =
      console_router(config, host, [](const std::string&) -> Result<void> { return {}; });
  std::vector<Reply> answers;
  wide.dispatch("App", {{"cmd", "show"}}, [&](Reply r) { answers.push_back(std::move(r)); });
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].ok);
  EXPECT_EQ(answers[0].value, "no operation `show` to answer");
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
