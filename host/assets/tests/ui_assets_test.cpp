#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>

#include "host/assets/asset_table.hpp"

namespace {

using tovanel::assets::embedded_interface;

// The key a reference inside the page shell `shell` points at, or "" for
// references outside the table (other origins, data: and fragments).
std::string key_of(const std::string& shell, const std::string& ref) {
  if (ref.empty() || ref.front() == '#' || ref.find("://") != std::string::npos ||
      ref.starts_with("data:") || ref.starts_with("//")) {
    return "";
  }
  std::string path = ref.substr(0, ref.find_first_of("?#"));
  if (path.front() != '/') {
    path = shell.substr(0, shell.rfind('/') + 1) + path;
  }
  // Resolve "." and ".." the way the web view does.
  std::vector<std::string> segments;
  std::size_t start = 1;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string segment = path.substr(start, end - start);
    if (segment == "..") {
      if (!segments.empty()) {
        segments.pop_back();
      }
    } else if (segment != "." && !segment.empty()) {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string key;
  for (const auto& s : segments) {
    key += "/" + s;
  }
  return key;
}

TEST(UiAssets, TableIsSortedAndEveryEntryDecompresses) {
  const auto& table = embedded_interface();
  ASSERT_GT(table.size(), 0u);
  EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                             [](const auto& a, const auto& b) { return a.key < b.key; }));
  for (const auto& entry : table) {
    EXPECT_TRUE(entry.key.starts_with("/")) << entry.key;
    EXPECT_TRUE(table.get(entry.key).has_value()) << entry.key;
  }
  ASSERT_TRUE(table.get("/_app/version.json").has_value());
}

TEST(UiAssets, EverythingThePageShellsReferenceIsPresent) {
  const auto& table = embedded_interface();
  const std::regex reference(R"re((?:href|src)="([^"]*)"|import\(\s*["']([^"']+)["']\s*\))re");
  for (const std::string shell :
       {"/index.html", "/register.html", "/dashboard.html", "/dashboard/admin.html"}) {
    const auto bytes = table.get(shell);
    ASSERT_TRUE(bytes.has_value()) << shell;
    const std::string html(bytes->begin(), bytes->end());
    std::set<std::string> keys;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), reference);
         it != std::sregex_iterator(); ++it) {
      const std::string ref = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
      if (const std::string key = key_of(shell, ref); !key.empty()) {
        keys.insert(key);
      }
    }
    EXPECT_FALSE(keys.empty()) << shell << " references nothing";
    for (const auto& key : keys) {
      EXPECT_NE(table.find(key), nullptr) << shell << " references missing " << key;
    }
  }
}

} // namespace
