/*
 * Checks how a list of shadow layers lands on an element and how modifiers are folded over one. A
 * stub colour function takes the place of the theme's own and counts its calls in a global, so a
 * test that reads the counter zeroes it first. Results are read back through a helper that treats
 * an element without decoration as having no shadows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "kelp/el/paint.h"
#include "kelp_kit/controls/shared.h"

namespace kelp_kit {
namespace {

int shared_test_hairline_calls = 0;
Color shared_test_hairline(const KitColors&) {
  ++shared_test_hairline_calls;
  return {0.25f, 0.5f, 0.75f, 1};
}

std::vector<ShadowLayer> shared_test_shadows(const El& el) {
  return el.decoration() ? el.decoration()->shadows : std::vector<ShadowLayer>{};
}

TEST(KitSharedTest, ShadowLayersOfBlurZeroTakeTheThemesHairline) {
  KitTheme theme = KitTheme::base(false);
  theme.shadow_color_fn = &shared_test_hairline;
  const Color own{1, 0, 0, 1};
  const Color hair{0.25f, 0.5f, 0.75f, 1};
  // The hairline replaces a layer's colour only where the blur compares equal to zero: -0.0 does,
  // while NaN is unequal to everything and keeps the layer's own red.
  const struct {
    float blur;
    Color expected;
  } cases[] = {{0.0f, hair}, {-0.0f, hair}, {std::numeric_limits<float>::quiet_NaN(), own}, {2.0f, own}};
  for (const auto& k : cases) {
    shared_test_hairline_calls = 0;
    const ShadowLayer layer{.x = 1, .y = 2, .blur = k.blur, .spread = 3, .color = own, .inset = true};
    const El el = apply_shadows(El(), theme, std::vector{layer});
    ASSERT_EQ(shared_test_shadows(el).size(), 1u);
    const ShadowLayer got = shared_test_shadows(el)[0];
    EXPECT_EQ(got.color, k.expected) << k.blur;
    EXPECT_EQ(got.x, 1);
    EXPECT_EQ(got.y, 2);
    EXPECT_EQ(got.spread, 3);
    EXPECT_TRUE(got.inset);
    // The hairline is asked for once even in the cases where the layer keeps its own colour.
    EXPECT_EQ(shared_test_hairline_calls, 1);
  }
}

TEST(KitSharedTest, AnEmptyLayerListAddsNothingButStillAsksForTheHairline) {
  KitTheme theme = KitTheme::base(false);
  theme.shadow_color_fn = &shared_test_hairline;
  shared_test_hairline_calls = 0;
  const El el = apply_shadows(El().shadow({.blur = 4}), theme, {});
  // The one shadow left is the blur 4 layer the element already had.
  EXPECT_EQ(shared_test_shadows(el).size(), 1u);
  EXPECT_EQ(shared_test_hairline_calls, 1);
}

TEST(KitSharedTest, ABaseThemeKeepsEachLayersColourAndAppendsInOrder) {
  const KitTheme theme = KitTheme::base(true);
  const El el = apply_shadows(El(), theme, theme.shadows.shadow_sm);
  ASSERT_EQ(shared_test_shadows(el).size(), 2u);
  EXPECT_EQ(shared_test_shadows(el)[0], theme.shadows.shadow_sm[0]);
  EXPECT_EQ(shared_test_shadows(el)[1].color, theme_colors(true)[2]);
}

TEST(KitSharedTest, ModifiersRunInOrderOnlyWhenApplied) {
  auto make = [] {
    Modifiers m;
    m.emplace_back([](El el) { return std::move(el).key("first"); });
    // Dereferences the key set by the first modifier, so this one depends on running second.
    m.emplace_back([](El el) { return std::move(el).key(*el.key() + "-second"); });
    return m;
  };
  EXPECT_EQ(apply_modifiers(make(), El(), true).key(), "first-second");
  EXPECT_FALSE(apply_modifiers(make(), El(), false).key().has_value());
}

}  // namespace
}  // namespace kelp_kit
