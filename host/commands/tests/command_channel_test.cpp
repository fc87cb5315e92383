#include "host/commands/command_channel.hpp"
#include "host/commands/reply_script.hpp"
#include "host/commands/tests/read_script_value.hpp"

#include <map>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "host/common/json.hpp"

namespace tovanel::commands {
namespace {

using json = tovanel::Json;

// What a reply script does, read back from its text.
struct DecodedReply {
  std::uint32_t handle = 0;
  json value;
  std::string warning;
};

DecodedReply decode_reply(const std::string& script) {
  static const std::regex shape(R"re(^\(function\(\)\{var f=window\["_(\d+)"\];)re"
                                R"re(if\(typeof f==="function"\)\{f\((.*)\);\})re"
                                R"re(else\{console\.warn\((".*")\);\}\}\)\(\);$)re");
  std::smatch m;
  if (!std::regex_match(script, m, shape)) {
    ADD_FAILURE() << "not a reply script: " << script;
    return {};
  }
  auto value = read_script_value(m[2].str());
  if (!value) {
    ADD_FAILURE() << "not a script value: " << m[2].str();
    return {};
  }
  return {static_cast<std::uint32_t>(std::stoul(m[1])), std::move(*value),
          json::parse(m[3].str()).get<std::string>()};
}

struct Fixture {
  std::vector<std::function<void()>> main_queue;
  std::mutex queue_lock;
  std::vector<std::string> launched;
  Result<void> launch_result;
  std::map<std::string, PathKind> disk; // what lies where; anything else is missing
  std::vector<std::string> scripts;

  MainThreadPoster poster() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(queue_lock);
      main_queue.push_back(std::move(task));
    };
  }
  FolderShell launcher() {
    return {PathStyle::Posix,
            [this](const std::string& path) {
              auto it = disk.find(path);
              return it == disk.end() ? PathKind::Missing : it->second;
            },
            [this](const std::string& folder) {
              launched.push_back(folder);
              return launch_result;
            }};
  }
  ScriptSink page() {
    return [this](const std::string& s) { scripts.push_back(s); };
  }
  void run_main_queue() {
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard lock(queue_lock);
      tasks.swap(main_queue);
    }
    for (auto& t : tasks) {
      t();
    }
  }
};

// Answers every facility call on the spot, as a refusing dispatcher does.
class RefusingFacilities final : public FacilityDispatcher {
public:
  std::vector<std::string> modules;
  void dispatch(const std::string& module, const json&, ReplyFn reply) override {
    modules.push_back(module);
    reply(Reply::failure("The `" + module + "` module is not enabled."));
  }
};

std::string message(json body) {
  body["callback"] = 11;
  body["error"] = 22;
  return body.dump();
}

struct RouteCase {
  std::string name;
  json body;
  std::uint32_t handle;
  json value;
};

TEST(CommandChannel, AnswersEachCommandOnceWithItsReplyOrErrorText) {
  const std::vector<RouteCase> cases = {
      {"open_directory", {{"cmd", "open_directory"}, {"path", "/srv/store logs"}}, 11, nullptr},
      {"missing path",
       {{"cmd", "open_directory"}},
       22,
       "invalid args `path` for command `open_directory`: command open_directory missing required "
       "key path"},
      {"path 5",
       {{"cmd", "open_directory"}, {"path", 5}},
       22,
       "invalid args `path` for command `open_directory`: invalid type: integer `5`, expected a "
       "string"},
      {"path null",
       {{"cmd", "open_directory"}, {"path", nullptr}},
       22,
       "invalid args `path` for command `open_directory`: invalid type: null, expected a string"},
      {"unknown", {{"cmd", "openDirectory"}}, 22, "command openDirectory not found"},
      {"case-sensitive", {{"cmd", "OPEN_DIRECTORY"}}, 22, "command OPEN_DIRECTORY not found"},
      {"empty name", {{"cmd", ""}}, 22, "command  not found"},
      {"plugin", {{"cmd", "plugin:fs"}}, 22, "plugin fs not found"},
  };
  for (const RouteCase& c : cases) {
    Fixture f;
    RefusingFacilities facilities;
    CommandChannel channel(facilities, f.poster(), f.launcher());
    channel.handle(message(c.body), f.page());
    ASSERT_EQ(f.scripts.size(), 1u) << c.name;
    const DecodedReply reply = decode_reply(f.scripts[0]);
    EXPECT_EQ(reply.handle, c.handle) << c.name;
    EXPECT_EQ(reply.value, c.value) << c.name;
  }
}

TEST(CommandChannel, OpenDirectoryShowsOnlyAbsoluteLocalFolders) {
  struct Case {
    std::string path;
    json reply;             // null: shown
    std::string shown = {}; // the path handed to the file manager
  };
  const std::string failed = "Failed to open directory: ";
  const std::vector<Case> cases = {
      {"/srv/store logs", nullptr, "/srv/store logs"},
      {"/no such/dir", nullptr, "/no such/dir"}, // missing: the file manager says so
      {"/srv/./store logs/", nullptr, "/srv/store logs"},
      {"/etc/passwd", failed + "not a folder"},
      {"/srv/store logs/../../etc/passwd", failed + "not a folder"},
      {"/usr/bin/tool", failed + "not a folder"},
      {"file:///etc/passwd", failed + "a URL is not a folder path"},
      {"vscode://file/srv", failed + "a URL is not a folder path"},
      {"smb://server/share", failed + "a URL is not a folder path"},
      {"--help", failed + "a folder path may not start with \"-\""},
      {"srv/logs", failed + "not an absolute folder path"},
      {"", failed + "no folder given"},
      {std::string("/srv\0/etc", 9), failed + "the path holds a NUL character"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.disk = {{"/srv/store logs", PathKind::Directory},
              {"/etc/passwd", PathKind::Other},
              {"/usr/bin/tool", PathKind::Other}};
    RefusingFacilities facilities;
    CommandChannel channel(facilities, f.poster(), f.launcher());
    channel.handle(message({{"cmd", "open_directory"}, {"path", c.path}, {"extra", 1}}), f.page());
    const DecodedReply reply = decode_reply(f.scripts.at(0));
    EXPECT_EQ(reply.value, c.reply) << c.path;
    EXPECT_EQ(reply.handle, c.reply.is_null() ? 11u : 22u) << c.path;
    EXPECT_EQ(f.launched,
              c.shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.shown})
        << c.path;
  }
}

TEST(CommandChannel, OpenDirectoryReportsALaunchFailure) {
  Fixture f;
  f.launch_result = Error{"Failed to execute child process \"xdg-open\" (No such file)"};
  RefusingFacilities facilities;
  CommandChannel channel(facilities, f.poster(), f.launcher());
  channel.handle(message({{"cmd", "open_directory"}, {"path", "/tmp"}}), f.page());
  const DecodedReply reply = decode_reply(f.scripts.at(0));
  EXPECT_EQ(reply.handle, 22u);
  EXPECT_EQ(
      reply.value,
      "Failed to open directory: Failed to execute child process \"xdg-open\" (No such file)");
}

TEST(CommandChannel, UnreadableMessageGoesToTheConsoleWithoutReply) {
  const auto deep = [](const std::string& inner) {
    return std::string(200000, '[') + inner + std::string(200000, ']');
  };
  const std::pair<std::string, std::string> cases[] = {
      {R"({"cmd":"open_directory","callback":1})", "missing field `error`"},
      // Nesting this deep would overflow the stack when the value is copied
      // or written out; it is refused before anything is built.
      {R"({"cmd":"__facility","callback":1,"error":2,"module":"Event","message":)"
       R"({"cmd":"emit","event":"x","payload":)" +
           deep("") + "}}",
       "nesting deeper than 256 levels"},
      {R"({"cmd":"__facility","callback":1,"error":2,"module":"Http","message":)"
       R"({"cmd":"httpRequest","client":1,"options":{"method":"POST","url":"http://localhost:9000/",)"
       R"("body":{"type":"Json","payload":)" +
           deep("0") + "}}}}",
       "nesting deeper than 256 levels"},
  };
  for (const auto& [text, error] : cases) {
    Fixture f;
    RefusingFacilities facilities;
    CommandChannel channel(facilities, f.poster(), f.launcher());
    channel.handle(text, f.page());
    f.run_main_queue();
    ASSERT_EQ(f.scripts.size(), 1u) << error;
    const std::string& script = f.scripts[0];
    ASSERT_TRUE(script.starts_with("console.error(") && script.ends_with(");")) << script;
    EXPECT_EQ(read_script_value(script.substr(14, script.size() - 16)),
              "invalid command message: " + error);
    EXPECT_TRUE(facilities.modules.empty()) << error;
    EXPECT_TRUE(f.launched.empty());
  }
}

TEST(CommandChannel, FacilityRepliesReachThePageOnlyThroughTheMainThread) {
  Fixture f;
  RefusingFacilities facilities;
  CommandChannel channel(facilities, f.poster(), f.launcher());
  channel.handle(
      message({{"cmd", kFacilityCommand}, {"module", "Http"}, {"message", json::object()}}),
      f.page());
  EXPECT_TRUE(f.scripts.empty());
  f.run_main_queue();
  ASSERT_EQ(f.scripts.size(), 1u);
  const DecodedReply reply = decode_reply(f.scripts[0]);
  EXPECT_EQ(reply.handle, 22u);
  EXPECT_EQ(reply.value, "The `Http` module is not enabled.");
  EXPECT_EQ(facilities.modules, (std::vector<std::string>{"Http"}));
}

TEST(CommandChannel, MalformedFacilityMessageIsAnsweredWithAnError) {
  const std::vector<std::pair<json, std::string>> cases = {
      {{{"cmd", kFacilityCommand}, {"message", json::object()}},
       "invalid facility message: missing field `module`"},
      {{{"cmd", kFacilityCommand}, {"module", 3}, {"message", json::object()}},
       "invalid facility message: `module`: invalid type: integer `3`, expected a string"},
      {{{"cmd", kFacilityCommand}, {"module", "Http"}},
       "invalid facility message: missing field `message`"},
  };
  for (const auto& [body, text] : cases) {
    Fixture f;
    RefusingFacilities facilities;
    CommandChannel channel(facilities, f.poster(), f.launcher());
    channel.handle(message(body), f.page());
    f.run_main_queue();
    ASSERT_EQ(f.scripts.size(), 1u) << text;
    EXPECT_EQ(decode_reply(f.scripts[0]).value, text);
    EXPECT_TRUE(facilities.modules.empty()) << text;
  }
}

// A dispatcher that answers from a worker thread, twice, and one that throws.
class WorkerFacilities final : public FacilityDispatcher {
public:
  std::vector<std::thread> workers;
  json seen_message;
  void dispatch(const std::string& module, const json& message, ReplyFn reply) override {
    seen_message = message;
    if (module == "Broken") {
      throw std::runtime_error("facility failed");
    }
    workers.emplace_back([reply] {
      reply(Reply::success({{"status", 200}}));
      reply(Reply::failure("second reply"));
    });
  }
  ~WorkerFacilities() override {
    for (auto& w : workers) {
      w.join();
    }
  }
};

TEST(CommandChannel, FacilityReplyFromAWorkerIsDeliveredOnce) {
  Fixture f;
  WorkerFacilities facilities;
  CommandChannel channel(facilities, f.poster(), f.launcher());
  const json inner = {{"cmd", "httpRequest"}, {"client", 7}};
  channel.handle(message({{"cmd", kFacilityCommand}, {"module", "Http"}, {"message", inner}}),
                 f.page());
  facilities.workers.back().join();
  facilities.workers.clear();
  EXPECT_EQ(facilities.seen_message, inner);
  EXPECT_TRUE(f.scripts.empty()) << "a worker must not touch the page";
  f.run_main_queue();
  ASSERT_EQ(f.scripts.size(), 1u);
  const DecodedReply reply = decode_reply(f.scripts[0]);
  EXPECT_EQ(reply.handle, 11u);
  EXPECT_EQ(reply.value, (json{{"status", 200}}));
}

TEST(CommandChannel, ThrowingFacilityBecomesAnErrorReply) {
  Fixture f;
  WorkerFacilities facilities;
  CommandChannel channel(facilities, f.poster(), f.launcher());
  channel.handle(
      message({{"cmd", kFacilityCommand}, {"module", "Broken"}, {"message", json::object()}}),
      f.page());
  f.run_main_queue();
  ASSERT_EQ(f.scripts.size(), 1u);
  EXPECT_EQ(decode_reply(f.scripts[0]).value, "facility failed");
}

TEST(ReplyScript, AnyStringRoundTripsThroughTheScript) {
  const std::vector<std::string> values = {
      "plain",
      "quote \" backslash \\ slash /",
      "</script><script>alert(1)</script>",
      "line\nbreak\r\ttab",
      "\u2028\u2029 separators",
      "\"]);alert(1);//",
      "ünïcödé 日志 😀",
      std::string("nul\0inside", 10),
  };
  for (const std::string& v : values) {
    const std::string script = reply_script(4294967295u, v);
    EXPECT_TRUE(std::all_of(script.begin(), script.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x80 && c != '\n';
    })) << script;
    const DecodedReply reply = decode_reply(script);
    EXPECT_EQ(reply.handle, 4294967295u);
    EXPECT_EQ(reply.value, v);
    EXPECT_NE(reply.warning.find("_4294967295"), std::string::npos) << reply.warning;
  }
}

TEST(ReplyScript, InvalidUtf8IsReplacedInsteadOfThrowing) {
  const DecodedReply reply = decode_reply(reply_script(1, std::string("bad \xff byte")));
  EXPECT_EQ(reply.value, "bad \xEF\xBF\xBD byte");
}

} // namespace
} // namespace tovanel::commands
