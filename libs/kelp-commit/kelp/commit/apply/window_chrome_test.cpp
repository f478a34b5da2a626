// The window chrome at the close of an apply: when the commit's settings count
// as changed, the top inset each bar state gets, and what returns to rest.
#include "kelp/commit/apply/window_chrome.h"

#include <gtest/gtest.h>

#include <optional>

namespace kelp::commit::apply {
namespace {

using runtime::ChromeInset;
using runtime::ChromeSettings;
using runtime::WindowChrome;

TEST(WindowChrome, SettingsDifferOnlyInWhatTheirInsetKindUses) {
  struct Case {
    const char* name;
    ChromeSettings kept, next;
    bool want;
  };
  const Case cases[] = {
      {"equal defaults", {}, {}, false},
      {"inset kinds", {.inset_kind = ChromeInset::Value}, {.inset_kind = ChromeInset::ValueAndPair}, true},
      {"values with no inset", {.inset_kind = std::nullopt, .inset_value = 1},
       {.inset_kind = std::nullopt, .inset_value = 5}, false},
      {"values with inset kind 0", {.inset_kind = ChromeInset::Value, .inset_value = 1},
       {.inset_kind = ChromeInset::Value, .inset_value = 5}, true},
      {"pairs with inset kind 0", {.inset_kind = ChromeInset::Value, .inset_pair = {1, 2}},
       {.inset_kind = ChromeInset::Value, .inset_pair = {3, 4}}, false},
      {"pairs with inset kind 1", {.inset_kind = ChromeInset::ValueAndPair, .inset_pair = {1, 2}},
       {.inset_kind = ChromeInset::ValueAndPair, .inset_pair = {3, 4}}, true},
      {"value appears", {}, {.value = 0.0f}, true},
      {"value goes", {.value = 3.0f}, {}, true},
      {"values differ", {.value = 3.0f}, {.value = 4.0f}, true},
      {"values equal", {.value = 3.0f}, {.value = 3.0f}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(chrome_differs(c.kept, c.next), c.want) << c.name;
}

TEST(WindowChrome, TheTopInsetFollowsTheBarState) {
  struct Case {
    std::uint32_t state;
    bool extra_inset;
    float extent, want;
  };
  const Case cases[] = {
      {0, false, 30, 0},   // no bar of its own
      {0, true, 30, 67},   // the full inset all the same
      {1, false, 30, 90},  // the bar's extent + 46 + 14
      {3, false, 10, 70},  // any state with its low bit set
      {4, false, 30, 67},
  };
  for (const Case& c : cases)
    EXPECT_EQ(chrome_top_inset(c.state, c.extra_inset, c.extent), c.want) << c.state << " " << c.extra_inset;
}

TEST(WindowChrome, TakingSettingsKeepsThemAndBringsTheBarToRest) {
  WindowChrome chrome{.state = 1, .extent = 20, .offsets = {0, 3, 0}, .style = {1, 1, 1, 1, 1, 0}};
  take_chrome(chrome, {.value = 2.0f});
  EXPECT_TRUE(chrome.changed);
  EXPECT_EQ(chrome.settings.value, 2.0f);
  EXPECT_EQ(chrome.top_inset, 80.0f);
  EXPECT_EQ(chrome.offsets, (std::array<float, 3>{}));
  EXPECT_EQ(chrome.style, runtime::kChromeStyleRest);
  EXPECT_TRUE(chrome.host_update);

  // Nothing to bring to rest: no update asked; the changed mark is the host's to clear.
  chrome.host_update = false;
  take_chrome(chrome, {.value = 2.0f});
  EXPECT_FALSE(chrome.host_update);
  EXPECT_TRUE(chrome.changed);
}

TEST(WindowChrome, ABarThatIsGoneKeepsItsDerivedValues) {
  struct Case {
    const char* name;
    WindowChrome before;
    float inset;
    std::optional<std::uint32_t> state;
  };
  const Case cases[] = {
      // No bar: the settings are kept, nothing else is touched.
      {"no bar", {.state = std::nullopt, .top_inset = 5, .offsets = {1, 0, 0}}, 5, std::nullopt},
      // The companion going: the inset still comes from the state it had.
      {"companion gone", {.state = 1, .companion_state = std::nullopt, .extent = 10}, 70, std::nullopt},
  };
  for (const Case& c : cases) {
    WindowChrome chrome = c.before;
    take_chrome(chrome, {.inset_kind = ChromeInset::Value});
    EXPECT_TRUE(chrome.changed) << c.name;
    EXPECT_EQ(chrome.top_inset, c.inset) << c.name;
    EXPECT_EQ(chrome.state, c.state) << c.name;
  }
}

}  // namespace
}  // namespace kelp::commit::apply
