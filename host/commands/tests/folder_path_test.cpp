/*
 * Checks folder_path, which either hands on a path to open or gives the reason for refusing it,
 * under Posix or Windows rules. A single table holds both outcomes, and one loop compares the path
 * or the reason with the expected text. The platform is passed in as a value, so both rule sets
 * are tested on whatever system runs the tests.
 */
#include "host/commands/folder_path.hpp"

#include <gtest/gtest.h>

namespace tovanel::commands {
namespace {

// One row of the table; `accepted` tells which of its two meanings `expected` has.
struct Case {
  std::string path;
  PathStyle style;
  std::string expected; // the path to hand on, or the refusal's reason
  bool accepted;
};

// Where several reasons fit, the row fixes which one is reported. "--help" is also relative but
// must be refused for its "-", and "," for its comma. A single letter before the colon does not
// make a URL: "C:logs" is reported as not absolute, while "shell:startup" is a URL.
TEST(FolderPath, AcceptsOnlyAbsoluteLocalPathsOfThePlatform) {
  const std::string url = "a URL is not a folder path";
  const std::string relative = "not an absolute folder path";
  const std::string option = "a folder path may not start with \"-\"";
  const std::string comma = "a folder path may not hold a comma";
  const std::string network = "a network path is not a local folder";
  const auto P = PathStyle::Posix;
  const auto W = PathStyle::Windows;
  // The rows with a NUL give the length 9 explicitly, since a std::string built from the bare
  // literal would end at the NUL and test a shorter, harmless path. Four characters stand before
  // the NUL and four after it.
  const std::vector<Case> cases = {
      // Posix: absolute, normalised so the disk check and the launch agree.
      {"/srv/store logs", P, "/srv/store logs", true},
      {"/", P, "/", true},
      {"//srv///logs//", P, "/srv/logs", true},
      {"/srv/./logs/..", P, "/srv", true},
      {"/../..", P, "/", true},
      {"/srv/a:b", P, "/srv/a:b", true},
      {"/srv/-logs", P, "/srv/-logs", true},
      {"srv/logs", P, relative, false},
      {"./logs", P, relative, false},
      {"~/logs", P, relative, false},
      {"C:\\ProgramData\\Silvanode\\logs", P, relative, false},
      {"--help", P, option, false},
      {"-", P, option, false},
      {"file:///etc/passwd", P, url, false},
      {"FILE:/etc", P, url, false},
      {"vscode://file/srv", P, url, false},
      {"smb://server/share", P, url, false},
      {"x-scheme+v1.2:thing", P, url, false},
      {"", P, "no folder given", false},
      {std::string("/srv\0/etc", 9), P, "the path holds a NUL character", false},
      // Windows: drive paths, kept as given.
      {"C:\\ProgramData\\Silvanode\\logs", W, "C:\\ProgramData\\Silvanode\\logs", true},
      {"c:/ProgramData/logs", W, "c:/ProgramData/logs", true},
      {"D:\\", W, "D:\\", true},
      {"C:\\Store Logs\\..\\x", W, "C:\\Store Logs\\..\\x", true},
      {"C:\\Logs;old\\", W, "C:\\Logs;old\\", true},
      {"C:", W, relative, false},
      {"C:logs", W, relative, false},
      {"\\logs", W, relative, false},
      {"/srv/logs", W, relative, false},
      {"logs", W, relative, false},
      // Explorer's comma syntax: "/root," and "/select," are switches.
      {"C:\\Windows\\System32\\calc.exe,", W, comma, false},
      {"C:\\x,/root,C:\\Windows\\System32\\calc.exe", W, comma, false},
      {"C:\\a,b", W, comma, false},
      {",", W, comma, false},
      // Network paths: explorer would offer the user's credentials.
      {"\\\\server\\share", W, network, false},
      {"\\\\server\\share\\logs", W, network, false},
      {"//server/share", W, network, false},
      {"\\\\10.0.0.1\\c$", W, network, false},
      {"\\\\server", W, network, false},
      {"\\\\\\share", W, network, false},
      {"\\\\?\\UNC\\server\\share", W, relative, false},
      {"\\\\?\\C:\\logs", W, relative, false},
      {"\\\\.\\PhysicalDrive0", W, relative, false},
      {"-C:\\x", W, option, false},
      {"file:///C:/x.bat", W, url, false},
      {"ms-settings:display", W, url, false},
      {"shell:startup", W, url, false},
      {std::string("C:\\x\0.bat", 9), W, "the path holds a NUL character", false},
  };
  for (const Case& c : cases) {
    auto got = folder_path(c.path, c.style);
    // Stops at the first row with the wrong outcome, so the next line compares texts of the same
    // kind: path with path, or reason with reason.
    ASSERT_EQ(got.ok(), c.accepted) << c.path;
    EXPECT_EQ(got.ok() ? got.value() : got.error(), c.expected) << c.path;
  }
}

} // namespace
} // namespace tovanel::commands
