/*
 * Checks the element tree that RollingText::view returns, without painting anything. The view
 * remembers the last text seen under a key, so most tests call it twice: the first result is
 * dropped and the second shows which clusters stay and which enter. Each test uses a key of its
 * own, because a key already seen would change what counts as a first sight.
 */
#include "kelp_kit/rolling_text/rolling_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/el/paint.h"
#include "kelp/el/text_body.h"

namespace kelp_kit {
namespace {

std::vector<std::string> rolling_test_keys(const El& el) {
  std::vector<std::string> out;
  for (const El& c : el.children()) out.push_back(c.key().value_or(""));
  return out;
}

TEST(RollingTextViewTest, TenToOneHundredRollsANewOneAndZeroInFromBelow) {
  const KitTheme theme = KitTheme::base(true);
  RollingText::view({.key = "price", .text = "10", .numeric = true}, theme);
  const El el = RollingText::view({.key = "price", .text = "100", .numeric = true}, theme);
  EXPECT_EQ(el.role(), "text");
  EXPECT_EQ(el.key(), "price");
  EXPECT_EQ(el.label(), "100");
  // The last 0 keeps key 2 from the first call, while the new 1 and the middle 0 get the fresh
  // numbers 3 and 4. Numeric text is thus matched from its right end, even though "10" is also a
  // prefix of "100".
  EXPECT_EQ(rolling_test_keys(el), (std::vector<std::string>{"price.3", "price.4", "price.2"}));
  const struct {
    float opacity, enter_fy, exit_fy, change;
    std::uint32_t offset;
  } cases[] = {{0, 1, -1, 0.36f, 0}, {0, 1, -1, 0.39f, 1}, {1, 0, -1, 0.36f, 2}};
  // The entering clusters start invisible at offset 1 and the staying one at full opacity and
  // offset 0. The stagger counts entering clusters alone: 0.36 s for the first, 0.39 s for the
  // second, and again 0.36 s for the one that stays.
  for (std::size_t i = 0; i < 3; ++i) {
    const El& c = el.children()[i];
    const auto* p = c.presence();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->enter.opacity, cases[i].opacity) << i;
    EXPECT_EQ(p->enter.offset[3], cases[i].enter_fy) << i;
    EXPECT_EQ(p->exit.opacity, 0.0f) << i;
    EXPECT_EQ(p->exit.offset[3], cases[i].exit_fy) << i;
    EXPECT_FLOAT_EQ(c.spring()->duration, cases[i].change) << i;
    EXPECT_TRUE(c.hidden_from_access());
    EXPECT_EQ(c.flags().mark_b, 1);
    EXPECT_EQ(c.flags().mark, 0);
    // The clusters share the whole string and differ in the index at which each one enters it.
    EXPECT_EQ(c.text_body()->shared_runs->entry, cases[i].offset);
    EXPECT_EQ(*c.text_body()->shared_runs->text, "100");
    EXPECT_EQ(c.text_body()->color, theme.colors.label);
  }
  const auto* staying = el.children()[2].presence();
  EXPECT_FLOAT_EQ(staying->enter_duration, 0.3f);
  EXPECT_FLOAT_EQ(staying->exit_duration, 0.24f);
}

// With no earlier text to compare, the clusters carry a presence that changes nothing and the
// container's presence does the moving, from -1 to 0 on the horizontal lane and out at +1 for a
// roll to the right.
TEST(RollingTextViewTest, TheFirstSightShowsTheClustersAtOnceAndTheWidgetRollsIn) {
  const KitTheme theme = KitTheme::base(false);
  const El el = RollingText::view({.key = "first-sight", .text = "ab", .direction = RollDirection::Right}, theme);
  const auto* p = el.presence();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->enter.opacity, 0.0f);
  EXPECT_EQ(p->enter.offset[2], -1.0f);
  EXPECT_EQ(p->exit.offset[2], 1.0f);
  EXPECT_EQ(p->exit_flag, 1);
  EXPECT_EQ(el.flags().mark, 1);
  for (const El& c : el.children()) {
    EXPECT_EQ(c.presence()->enter.opacity, 1.0f);
    EXPECT_EQ(c.presence()->enter.offset, (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(c.flags().mark, 1);
  }
}

TEST(RollingTextViewTest, TheSeventhAndLaterEnteringClustersWaitTheLongestStagger) {
  const KitTheme theme = KitTheme::base(true);
  // "x" shares no cluster with "abcdefgh", so all eight enter.
  RollingText::view({.key = "stagger", .text = "x", .spring = {0.2f, 0.1f}}, theme);
  const El el = RollingText::view({.key = "stagger", .text = "abcdefgh", .spring = {0.2f, 0.1f}}, theme);
  // The base duration of 0.2 s grows by 0.03 s per entering cluster up to the seventh: 0.2 + 6 x
  // 0.03 = 0.38, which the eighth repeats. Exit durations are not staggered.
  const float want[] = {0.2f, 0.23f, 0.26f, 0.29f, 0.32f, 0.35f, 0.38f, 0.38f};
  ASSERT_EQ(el.children().size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    const El& c = el.children()[i];
    EXPECT_FLOAT_EQ(c.spring()->duration, want[i]) << i;
    EXPECT_FLOAT_EQ(c.spring()->bounce, 0.1f);
    EXPECT_FLOAT_EQ(c.presence()->enter_duration, want[i]) << i;
    EXPECT_FLOAT_EQ(c.presence()->exit_duration, 0.2f) << i;
  }
}

TEST(RollingTextViewTest, TheContainerBleedsAroundItsLine) {
  const KitTheme theme = KitTheme::base(true);
  // In the first row the height is 20 + 2 x 2.4 = 24.8. In the second a line height of 0 falls
  // back to 6.25, 1.25 times the size, and two pads of 1 make 8.25.
  const struct {
    float size, line_height, pad_x, pad_y, height;
  } cases[] = {{10, 20, 3, 2.4f, 24.8f}, {5, 0, 2, 1, 8.25f}};
  for (const auto& k : cases) {
    TextStyle style;
    style.size = k.size;
    style.line_height = k.line_height;
    const El el = RollingText::view({.style = style, .key = "bleed", .text = "1"}, theme);
    const auto s = el.style().expand();
    // Each margin is the negative of its padding, so the bleed adds nothing to the layout: 24.8 -
    // 4.8 gives back the line of 20.
    const struct {
      kelp::el::Length got;
      float want;
    } lengths[] = {{s.size.height, k.height},      {s.padding.left, k.pad_x},    {s.padding.right, k.pad_x},
                   {s.padding.top, k.pad_y},       {s.padding.bottom, k.pad_y},  {s.margin.left, -k.pad_x},
                   {s.margin.right, -k.pad_x},     {s.margin.top, -k.pad_y},     {s.margin.bottom, -k.pad_y}};
    for (const auto& l : lengths) {
      EXPECT_EQ(l.got.unit, box_layout::Unit::Points);
      EXPECT_NEAR(l.got.value, l.want, 1e-5) << k.size;
    }
    ASSERT_NE(el.decoration(), nullptr);
    EXPECT_TRUE(el.decoration()->clip);
    const kelp::el::EdgeFade fade = el.decoration()->edge_fade.value_or(kelp::el::EdgeFade{});
    EXPECT_NEAR(fade.left, k.pad_x, 1e-5);
    EXPECT_NEAR(fade.right, k.pad_x, 1e-5);
    EXPECT_NEAR(fade.top, k.pad_y, 1e-5);
    EXPECT_NEAR(fade.bottom, k.pad_y, 1e-5);
  }
}

TEST(RollingTextViewTest, AnEmptyTextLeavesTheContainerEmpty) {
  const KitTheme theme = KitTheme::base(true);
  RollingText::view({.key = "emptied", .text = "12"}, theme);
  EXPECT_TRUE(RollingText::view({.key = "emptied", .text = ""}, theme).children().empty());
}

TEST(RollingTextViewDeathTest, AnEnteringClusterNeedsAValidSpring) {
  const KitTheme theme = KitTheme::base(true);
  // The statement runs in a child process, so both views must be inside it for the second to find
  // the first's text. A bounce of 1.0 sits just on the excluded end of the range. The pattern is a
  // regular expression, hence the escaped parentheses.
  EXPECT_DEATH(
      {
        RollingText::view({.key = "bad-spring", .text = "1", .spring = {0.2f, 1.0f}}, theme);
        RollingText::view({.key = "bad-spring", .text = "2", .spring = {0.2f, 1.0f}}, theme);
      },
      "spring bounce must be in \\(-1, 1\\)");
}

}  // namespace
}  // namespace kelp_kit
