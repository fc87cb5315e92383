// The reply scripts run in a real script engine (Node), as the page runs
// them: the value each call receives must be exactly what JSON.parse gives
// for the same JSON, member names such as "__proto__" and prototypes included.
#include "host/commands/reply_script.hpp"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "host/common/json.hpp"

namespace tovanel::commands {
namespace {

namespace fs = std::filesystem;

// One reply to run: `value` goes through reply_script, `expected` through JSON.parse inside Node,
// and `name` labels a failure.
struct Case {
  const char* name;
  Json value;           // what the host replies with
  std::string expected; // the JSON text whose JSON.parse the page must receive
};

// Runs every case's script in Node and gives one verdict text per case
// ("ok", or what differed).
std::vector<std::string> run_in_node(const std::vector<std::string>& scripts,
                                     const std::vector<std::string>& expected) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // files.
  const fs::path dir =
      fs::temp_directory_path() / ("tovanel-replies-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Json cases = Json::array();
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    // Script and expected text travel as JSON strings, so their quotes and backslashes need no
    // further escaping inside the program.
    cases.push_back({{"script", scripts[i]}, {"expected", expected[i]}});
  }
  {
    // The surrounding block closes the stream, and so flushes the program to disk, before Node is
    // started on it.
    std::ofstream program(dir / "run.js");
    // Each script calls window['_' + i], so its callback id must equal its index in `cases`.
    // `called` tells a script that made no call from one that passed undefined. isDeepStrictEqual
    // compares prototypes too but ignores member order, hence the second comparison through
    // JSON.stringify. The cases are dumped as pure ASCII, so no raw U+2028 or other special
    // character lands in the program's source.
    program << "const util = require('util'), vm = require('vm');\n"
               "globalThis.window = globalThis;\n"
               "const cases = "
            << cases.dump(-1, ' ', true)
            << ";\n"
               "const verdicts = cases.map((c, i) => {\n"
               "  let got, called = false;\n"
               "  window['_' + i] = (v) => { got = v; called = true; };\n"
               "  vm.runInThisContext(c.script);\n"
               "  if (!called) return 'not called';\n"
               "  const want = JSON.parse(c.expected);\n"
               "  if (!util.isDeepStrictEqual(got, want)) return 'differs: ' + util.inspect(got);\n"
               "  if (JSON.stringify(got) !== JSON.stringify(want)) return 'member order: ' + "
               "JSON.stringify(got);\n"
               "  return 'ok';\n"
               "});\n"
               "require('fs').writeFileSync(process.argv[2], JSON.stringify(verdicts));\n";
  }
  const fs::path out = dir / "verdicts.json";
  const std::string command = "node '" + (dir / "run.js").string() + "' '" + out.string() + "'";
  const int status = std::system(command.c_str());
  std::vector<std::string> verdicts;
  // When Node is missing or fails, the verdicts stay empty; the caller's size check then ends the
  // test before it indexes them.
  if (status == 0) {
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    verdicts = Json::parse(text.str()).get<std::vector<std::string>>();
  }
  fs::remove_all(dir);
  EXPECT_EQ(status, 0) << command;
  return verdicts;
}

// The rows hold values where a script literal and JSON.parse could part ways. In an object literal
// "__proto__" sets the prototype, whereas JSON.parse makes it an ordinary member. The byte 0xff is
// not valid UTF-8 and must arrive as U+FFFD. Names such as "10" and "2" are put in ascending order
// by the engine itself, on both sides alike.
TEST(ReplyScriptInPage, TheValueIsWhatJsonParseGives) {
  const std::vector<Case> cases = {
      {"__proto__ member of a body", parse_json(R"({"__proto__":{"polluted":true},"a":1})").value(),
       R"({"__proto__":{"polluted":true},"a":1})"},
      {"__proto__ header with its values",
       parse_json(R"({"headers":{"__proto__":"x"},"rawHeaders":{"__proto__":["x","y"]}})").value(),
       R"({"headers":{"__proto__":"x"},"rawHeaders":{"__proto__":["x","y"]}})"},
      {"member order", parse_json(R"({"b":1,"a":2,"10":3,"2":4})").value(),
       R"({"b":1,"a":2,"10":3,"2":4})"},
      {"line and paragraph separators", Json("a\u2028b\u2029c"), "\"a\\u2028b\\u2029c\""},
      {"quotes and backslashes", Json("it's \"\\\" </script>'); alert(1);//"),
       R"("it's \"\\\" </script>'); alert(1);//")"},
      {"control characters", Json(std::string("\x01\x1f\n\0", 4)), R"("\u0001\u001f\n\u0000")"},
      {"invalid UTF-8", Json(std::string("bad \xff byte")), "\"bad \\ufffd byte\""},
      {"astral character", Json("\xF0\x9F\x98\x80"), "\"\\ud83d\\ude00\""},
      {"numbers", parse_json("[0,-1,1.5,1e300,18446744073709551615]").value(),
       "[0,-1,1.5,1e300,18446744073709551615]"},
  };
  std::vector<std::string> scripts;
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The index serves as callback id, matching the window['_' + i] function that the Node program
    // defines for this case.
    scripts.push_back(reply_script(static_cast<std::uint32_t>(i), cases[i].value));
    expected.push_back(cases[i].expected);
  }
  const auto verdicts = run_in_node(scripts, expected);
  ASSERT_EQ(verdicts.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(verdicts[i], "ok") << cases[i].name << "\n" << scripts[i];
  }
}

// script_value_size must agree exactly with the length of the text script_value builds, so each
// kind of escape has to be counted as it is written.
TEST(ReplyScriptInPage, SizeIsCountedWithoutBuilding) {
  // Quotes, backslashes, control characters and U+2028 all grow when escaped. The last value also
  // has a quote as a member name, so names must be counted with their escapes as well.
  const std::vector<Json> values = {Json(nullptr), Json("it's \\ a 'quote'"),
                                    Json(std::string(1000, '\x01')),
                                    parse_json(R"({"a":["\u2028",1,{"'":"\\"}]})").value()};
  for (const Json& v : values) {
    EXPECT_EQ(script_value_size(v), script_value(v).size()) << v.dump();
  }
}

} // namespace
} // namespace tovanel::commands
