/*
 * Runs choose_window over a table of slot lists and compares the index it returns, or nothing.
 * Several cases set two rules against each other, so the answer shows which one ranks higher: a
 * stamp of 9 in slot 0 loses to a preferred slot 1.
 */
#include "kelp/windows/choose_window.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelp::windows {
namespace {

TEST(ChooseWindow, TheFirstRuleThatPicksALiveWindowDecides) {
  struct Case {
    const char* name;
    std::vector<WindowStatus> statuses;
    std::optional<std::size_t> chosen;
  } cases[] = {
      {"nothing to choose from", {}, std::nullopt},
      {"the largest stamp, the later of equals",
       {{.stamp = 5, .live = true}, {.stamp = 9, .live = true}, {.stamp = 9, .live = true}}, 2},
      {"a live veto chooses nothing", {{.live = true, .preferred = true}, {.live = true, .veto = true}}, std::nullopt},
      {"a veto of a slot that is not live counts nothing", {{.live = false, .veto = true}, {.live = true, .fallback = true}},
       1},
      {"preferred over stamps", {{.stamp = 9, .live = true}, {.live = true, .preferred = true}}, 1},
      {"stamps over fallbacks", {{.live = true, .fallback = true}, {.stamp = 1, .live = true}}, 1},
      {"a stamp of a slot that is not live counts nothing", {{.stamp = 7, .live = false}, {.live = true, .fallback = true}},
       1},
      {"nothing applies", {{.live = true}, {.live = false, .preferred = true}}, std::nullopt},
  };
  // The optionals are compared whole, so choosing slot 0 would not pass for choosing nothing.
  for (const Case& c : cases) EXPECT_EQ(choose_window(c.statuses), c.chosen) << c.name;
}

}  // namespace
}  // namespace kelp::windows
