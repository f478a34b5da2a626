#include "kelp/runtime/tooling/labels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kelp::runtime::tooling {
namespace {

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(ToolingLabels, TypeTextLabel) {
  const std::string letters30 = "abcdefghijklmnopqrstuvwxyz0123";
  struct Case {
    InjectedItem item;
    std::string want;
  };
  const std::vector<Case> cases = {
      {{.text = "Tab", .repeat = 1}, "Tab"},
      {{.text = "Tab", .repeat = 2}, "Tab \u00d72"},
      {{.text = "Tab", .repeat = 3}, "Tab \u00d73"},
      {{.text = "Tab", .repeat = 0}, "Tab"},
      {{.text = "   ", .is_text = true}, repeat("\u2423", 3)},
      {{.text = repeat(" ", 40), .is_text = true}, repeat("\u2423", 24)},
      {{.text = "", .is_text = true}, ""},
      {{.text = letters30.substr(0, 24), .is_text = true}, letters30.substr(0, 24)},
      {{.text = letters30.substr(0, 25), .is_text = true}, "\u2026" + letters30.substr(2, 23)},
      {{.text = letters30, .is_text = true}, "\u2026" + letters30.substr(7)},
      {{.text = repeat("\u00e9", 30), .is_text = true}, "\u2026" + repeat("\u00e9", 23)},
  };
  for (const Case& c : cases) EXPECT_EQ(type_text_label(c.item), c.want) << c.item.text;
}

TEST(ToolingLabels, HeadlessDisplaysRoundAndSaturate) {
  const std::vector<DesktopDisplay> displays = {
      {.x = -0.5, .y = 0.5, .width = 1280, .height = 800, .scale = 1, .primary = true},
      {.x = 1280, .y = 0, .width = 1e10, .height = -5, .scale = 2},
      {.x = 1e12, .y = std::nan(""), .width = 10.25, .height = 10.75, .scale = 2},
  };
  std::vector<HeadlessDisplay> out;
  out.reserve(displays.size());
  headless_displays(displays, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].name, "headless");
  EXPECT_FALSE(out[0].extra);
  EXPECT_EQ(out[0].x, -1);
  EXPECT_EQ(out[0].y, 1);
  EXPECT_EQ(out[0].width, 1280u);
  EXPECT_TRUE(out[0].primary);
  EXPECT_EQ(out[1].x, 2560);
  EXPECT_EQ(out[1].width, 4294967295u);
  EXPECT_EQ(out[1].height, 0u);
  EXPECT_EQ(out[1].scale, 2.0);
  EXPECT_FALSE(out[1].primary);
  EXPECT_EQ(out[2].x, INT32_MAX);
  EXPECT_EQ(out[2].y, 0);
  EXPECT_EQ(out[2].width, 21u);  // 20.5 rounds away from zero
  EXPECT_EQ(out[2].height, 22u);
}

}  // namespace
}  // namespace kelp::runtime::tooling
