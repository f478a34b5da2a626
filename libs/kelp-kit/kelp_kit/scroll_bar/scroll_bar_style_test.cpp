#include "kelp_kit/scroll_bar/scroll_bar_style.h"

#include <gtest/gtest.h>

namespace kelp_kit {
namespace {

void expect_lanes_near(const Lanes& got, const Lanes& want, const char* what) {
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << what << " lane " << i;
}

TEST(ScrollBarGeometryTest, TheBarFollowsTheViewportAndItsContent) {
  const ScrollBarStyle st = ScrollBarStyle::of(KitTheme::base(true));
  const struct {
    float height, max, offset;
    bool shows;
    Lanes track, slot;
  } cases[] = {
      // Content that fits: a zero-sized bar.
      {100, 0.5f, 0, false, {}, {}},
      // A viewport under 28 points leaves the track under 24: no bar.
      {27, 100, 0, false, {}, {}},
      {28, 100, 0, true, {286, 2, 14, 24}, {2, 0, 10, 24}},
      // Long content: the thumb stays 24 points long.
      {200, 10000, 0, true, {286, 2, 14, 196}, {2, 0, 10, 24}},
      {200, 200, 100, true, {286, 2, 14, 196}, {2, 49, 10, 98}},
      // An offset beyond the range puts the thumb at the end of the track.
      {200, 200, 500, true, {286, 2, 14, 196}, {2, 98, 10, 98}},
  };
  for (const auto& k : cases) {
    const ScrollMetrics m{.offset_y = k.offset, .max_y = k.max, .viewport_width = 300, .viewport_height = k.height};
    const BarGeometry g = bar_geometry(st, m);
    EXPECT_EQ(g.shows, k.shows) << k.height << " " << k.max;
    expect_lanes_near(g.track, k.track, "track");
    expect_lanes_near(g.slot, k.slot, "slot");
  }
}

TEST(ScrollBarGeometryTest, TheThumbHugsTheOuterEdgeAndWidensInward) {
  const KitTheme theme = KitTheme::base(false);
  const ScrollBarStyle st = ScrollBarStyle::of(theme);
  EXPECT_EQ(st.track_thickness(), 14);
  EXPECT_EQ(st.slot_thickness(), 10);
  EXPECT_EQ(thumb_rect(st, 98, false), (Lanes{4, 0, 6, 98}));
  EXPECT_EQ(thumb_rect(st, 98, true), (Lanes{0, 0, 10, 98}));
  const Color rest = theme.colors.hairline, hover = theme.colors.outline_strong;
  EXPECT_EQ(thumb_color(st, false), (Lanes{rest.r, rest.g, rest.b, rest.a}));
  EXPECT_EQ(thumb_color(st, true), (Lanes{hover.r, hover.g, hover.b, hover.a}));
}

}  // namespace
}  // namespace kelp_kit
