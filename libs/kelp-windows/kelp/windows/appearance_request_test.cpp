// The appearance requested for the process stands over an overlay's system
// appearance; without a request the system appearance decides.
#include "kelp/windows/appearance_request.h"

#include <gtest/gtest.h>

namespace kelp::windows::appearance {
namespace {

TEST(AppearanceRequest, ARequestedThemeStandsOverTheSystemAppearance) {
  struct Case {
    SystemTheme requested;
    bool system_dark;
    bool dark;
  };
  const Case cases[] = {
      {SystemTheme::none, true, true},   {SystemTheme::none, false, false}, {SystemTheme::light, true, false},
      {SystemTheme::light, false, false}, {SystemTheme::dark, false, true},  {SystemTheme::dark, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shows_dark(c.requested, c.system_dark), c.dark)
        << static_cast<int>(c.requested) << " over " << c.system_dark;
  }
}

TEST(AppearanceRequest, TheRequestIsKeptForTheProcessUntilReplaced) {
  EXPECT_EQ(requested(), SystemTheme::none);
  set_requested(SystemTheme::light);
  EXPECT_EQ(requested(), SystemTheme::light);
  set_requested(SystemTheme::none);
  EXPECT_EQ(requested(), SystemTheme::none);
}

}  // namespace
}  // namespace kelp::windows::appearance
