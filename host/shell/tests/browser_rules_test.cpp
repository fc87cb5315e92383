#include "host/shell/browser_rules.hpp"

#include <iterator>
#include <utility>

#include <gtest/gtest.h>

namespace tovanel::shell {
namespace {

// Every rule by name, so that a rule turned back on shows which one it is.
TEST(BrowserRules, AShippedBuildTurnsEveryBrowserBehaviourOffADeveloperBuildKeepsDevTools) {
  const std::pair<const char*, bool BrowserRules::*> fields[] = {
      {"dev_tools", &BrowserRules::dev_tools},
      {"default_context_menus", &BrowserRules::default_context_menus},
      {"browser_accelerator_keys", &BrowserRules::browser_accelerator_keys},
      {"pinch_zoom", &BrowserRules::pinch_zoom},
      {"zoom_control", &BrowserRules::zoom_control},
      {"swipe_navigation", &BrowserRules::swipe_navigation},
      {"status_bar", &BrowserRules::status_bar},
      {"general_autofill", &BrowserRules::general_autofill},
      {"password_autosave", &BrowserRules::password_autosave},
      {"downloads", &BrowserRules::downloads},
  };
  static_assert(sizeof(BrowserRules) == std::size(fields) * sizeof(bool), "a rule is not listed");
  const BrowserRules shipped = browser_rules(false);
  const BrowserRules developer = browser_rules(true);
  for (const auto& [name, field] : fields) {
    EXPECT_FALSE(shipped.*field) << name;
    EXPECT_EQ(developer.*field, field == &BrowserRules::dev_tools) << name;
  }
}

} // namespace
} // namespace tovanel::shell
