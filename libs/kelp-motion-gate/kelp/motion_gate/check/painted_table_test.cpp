/*
 * Checks the numeric scale of the property table against hand-worked values: colour distances,
 * area weights, row values and the printed text. Two helpers look rows up by name, so these tests
 * do not depend on row order. Each group of cases is a small table of inputs and wanted results,
 * run in a loop.
 */
#include "kelp/motion_gate/check/painted_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kelp::motion_gate::check::painted {
namespace {

constexpr el::Color kClear{0, 0, 0, 0};
constexpr el::Color kBlack{0, 0, 0, 1};
constexpr el::Color kWhite{1, 1, 1, 1};

// Opaque black to white moves lightness by 1 over both backdrops, √2 / 0.1131 = 12.5. Clear
// differs from black only over white, and from white only over black, so each gives 1 / 0.1131 =
// 8.84.
TEST(ColorValue, DistancesAreInUnitsOfOneSnap) {
  struct Row {
    el::Color a, b;
    float want;
  };
  const std::vector<Row> rows{
      {kBlack, kWhite, 12.5f},
      {kClear, kBlack, 8.84f},
      {kClear, kWhite, 8.84f},
      {kWhite, kWhite, 0},
  };
  for (const Row& r : rows) EXPECT_NEAR(distance(color_value(r.a), color_value(r.b)), r.want, 0.01f);
}

// An opaque colour hides its backdrop, so slots 0 to 2 must match 3 to 5. Slots 1, 2, 4 and 5 are
// the hue axes, which a grey leaves near zero.
TEST(ColorValue, BlackIsZeroAndAGreyHasNoHue) {
  EXPECT_EQ(color_value(kBlack), PaintedValue{});
  const PaintedValue grey = color_value({0.3f, 0.3f, 0.3f, 1});
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(grey[k], grey[k + 3], 1e-5f);
  for (const std::size_t k : {1, 2, 4, 5}) EXPECT_NEAR(grey[k], 0, 1e-3f);
}

// The rows sit on the edges: just under 16 weighs nothing, 100 and 62500 are where the clamp
// begins to hold, and NaN must give 0 rather than spread.
TEST(AreaWeight, GrowsWithTheFourthRootBetweenItsBounds) {
  struct Row {
    float area, want;
  };
  const std::vector<Row> rows{{15.9f, 0}, {16, 0.5f}, {100, 0.5f}, {1600, 1}, {62500, 2.5f}, {1e6f, 2.5f}, {NAN, 0}};
  for (const Row& r : rows) EXPECT_NEAR(area_weight(r.area), r.want, 1e-5f) << r.area;
}

// An unknown name records a failure and returns NaN, which also fails the caller's comparison
// instead of passing by chance.
float row_weight(std::string_view name, const PaintedState& p, VisibleRect r) {
  for (const PaintedProperty& row : PROPERTIES)
    if (row.name == name) return row.weight(p, r);
  ADD_FAILURE() << name;
  return NAN;
}

PaintedValue row_value(std::string_view name, const PaintedState& p) {
  for (const PaintedProperty& row : PROPERTIES)
    if (row.name == name) return row.value(p);
  ADD_FAILURE() << name;
  return {};
}

// The text rows straddle the floor: 0.4 · 39 = 15.6 weighs 0, while 0.4 · 40 = 16 weighs 0.5. The
// bare state has no fill, border, gradient or backdrop blur, so its radius weighs 0, and the
// border alone makes it count. The image row weighs 1 even for a state without an image, since its
// weight looks at size alone.
TEST(Properties, WeighWhatShows) {
  const PaintedState bordered{.kind = PaintedKind::painted, .border = kWhite, .border_width = 0.5f};
  const PaintedState bare{.kind = PaintedKind::painted};
  const PaintedState shadowed{.kind = PaintedKind::painted, .shadow = kBlack};
  struct Row {
    std::string_view name;
    PaintedState state;
    VisibleRect rect;
    float want;
  };
  const std::vector<Row> rows{
      {"border", bordered, {0, 0, 100, 100}, std::pow(2400.0f / 1600.0f, 0.25f)},
      {"text-color", bare, {0, 0, 39, 1}, 0},
      {"text-color", bare, {0, 0, 40, 1}, 0.5f},
      {"fill", bare, {0, 0, 3, 5}, 0},
      {"gradient", bare, {0, 0, 3, 5}, 0},
      {"radius", bare, {0, 0, 100, 100}, 0},
      {"radius", bordered, {0, 0, 100, 100}, 1},
      {"border-width", bordered, {0, 0, 100, 100}, 1},
      {"border-width", bare, {0, 0, 100, 100}, 0},
      {"shadow-blur", shadowed, {0, 0, 10, 10}, 1},
      {"effect", bare, {0, 0, 3, 5}, 0},
      {"image", bare, {0, 0, 4, 4}, 1},
  };
  for (const Row& r : rows) EXPECT_NEAR(row_weight(r.name, r.state, r.rect), r.want, 1e-4f) << r.name;
}

// Zero effect parameters isolate the presence slot, worth 2. An image compared with none must be
// as far away as its vector is long, because a state without an image maps to zeros.
TEST(Properties, EffectsAndImagesMoveAsTheirUnitsSay) {
  const PaintedState none{.kind = PaintedKind::painted};
  const PaintedState effect{.kind = PaintedKind::painted, .has_effect = true};
  EXPECT_FLOAT_EQ(distance(row_value("effect", none), row_value("effect", effect)), 2);
  const PaintedState image{.kind = PaintedKind::image, .image_id = 7, .image_version = 1};
  const PaintedState same_again{.kind = PaintedKind::image, .image_id = 7, .image_version = 1};
  const PaintedState new_picture{.kind = PaintedKind::image, .image_id = 7, .image_version = 2};
  EXPECT_EQ(distance(row_value("image", image), row_value("image", same_again)), 0);
  EXPECT_GT(distance(row_value("image", image), row_value("image", new_picture)), 0);
  const PaintedValue v = image_vector(7, 1);
  EXPECT_FLOAT_EQ(distance(row_value("image", image), row_value("image", none)), distance(v, PaintedValue{}));
  // The components reach at most 1 / 1.41, about 0.709.
  for (const float c : v) EXPECT_LE(std::fabs(c), 0.71f);
  EXPECT_FLOAT_EQ(distance(row_value("radius", {.radius = 0}), row_value("radius", {.radius = 3})), 1);
  EXPECT_FLOAT_EQ(distance(row_value("blur", {.blur = 0}), row_value("blur", {.blur = 2})), 1);
}

// Colour channels are sRGB-encoded but alpha is not: a linear 0.5 prints as bc, an alpha of 0.5 as
// 80. The gradient prints its start colour, and "opacity" stands for a name the table does not
// hold.
TEST(ValueText, ShowsEachPropertyAsRecorded) {
  const PaintedState p{.kind = PaintedKind::image,
                       .image_id = 12,
                       .image_version = 3,
                       .fill = {0.5f, 0, 1, 0.5f},
                       .gradient_from = kWhite,
                       .has_effect = true,
                       .effect_params = {0.5f, 1, 0.126f, 2},
                       .radius = 6.3f,
                       .z = 41};
  struct Row {
    std::string_view name, want;
  };
  const std::vector<Row> rows{
      {"fill", "#bc00ff80"},        {"gradient", "#ffffffff"}, {"border", "#00000000"},
      {"radius", "6.3"},            {"image", "#12.3"},        {"effect", "[0.50 1.00 0.13 2.00]"},
      {"z-order", "41"},            {"opacity", ""},
  };
  for (const Row& r : rows) EXPECT_EQ(value_text(p, r.name), r.want) << r.name;
  EXPECT_EQ(value_text({.kind = PaintedKind::painted}, "image"), "none");
  EXPECT_EQ(value_text({.kind = PaintedKind::painted}, "effect"), "none");
}

}  // namespace
}  // namespace kelp::motion_gate::check::painted
