// Font tables of crafted faces: tracking and hidden axes.
#include <gtest/gtest.h>

#include "kelp/text/hidden_axes.h"
#include "kelp/text/sfnt.h"
#include "kelp/text/testing/crafted.h"
#include "kelp/text/trak.h"

namespace kelp::text {
namespace {

using testdata::crafted;

TEST(Tracking, EvaluationBetweenSizePoints) {
  trak::TrackTable t{{{9, 20}, {12, 0}}, 2048};
  EXPECT_FLOAT_EQ(trak::value_at(t, 10.5f), 10);
  auto off = trak::spacing_at(t, 0, 10.5f, 10.5f);
  EXPECT_FLOAT_EQ(off.pixels, 10.5f * (0 - 10) / 2048);
  auto on = trak::spacing_at(t, 1, 10.5f, 9);
  EXPECT_FLOAT_EQ(on.pixels, 10.5f * (20 - 10) / 2048);
  EXPECT_FLOAT_EQ(on.delta, 10);
  EXPECT_FLOAT_EQ(trak::value_at(t, 4), 20);
  EXPECT_FLOAT_EQ(trak::value_at(t, 40), 0);
  // Sizes closer than 2^-23 give the mean of their values.
  float close = 0.5f + 0x1p-24f;
  trak::TrackTable same{{{0.5f, 10}, {close, 30}}, 1000};
  EXPECT_FLOAT_EQ(trak::value_at(same, close), 20);
  EXPECT_FLOAT_EQ(trak::value_at(trak::TrackTable{}, 9), 0);
}

TEST(Tracking, ReadsCraftedFaces) {
  auto font = crafted("trak.ttf");
  auto t = trak::read(font, 0);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->units_per_em, 2048);
  ASSERT_EQ(t->points.size(), 2u);
  EXPECT_FLOAT_EQ(t->points[0].size, 9);
  EXPECT_FLOAT_EQ(t->points[0].value, 20);
  EXPECT_FLOAT_EQ(t->points[1].value, 0);
  // Tracks -1 and 1 with no normal track: halfway between them.
  auto split = trak::read(crafted("trak_split.ttf"), 0);
  ASSERT_TRUE(split);
  EXPECT_FLOAT_EQ(split->points[0].value, 0);
  EXPECT_FLOAT_EQ(split->points[1].value, 20);
  EXPECT_FALSE(trak::read(crafted("trak_nostat.ttf"), 0));
  EXPECT_FALSE(trak::read(font, 1));
  // The cache keeps absent tables too.
  trak::TrackCache cache;
  auto nostat = crafted("trak_nostat.ttf");
  EXPECT_FALSE(trak::tracking(cache, nostat, 0));
  EXPECT_EQ(cache.size(), 1u);
}

TEST(Tracking, CollectionFaceIndex) {
  // A two-face collection built around the crafted face: each index finds its own directory.
  auto face = crafted("trak.ttf");
  std::vector<std::uint8_t> ttc = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 2};
  auto put32 = [&](std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) ttc.push_back(static_cast<std::uint8_t>(v >> s));
  };
  put32(20);
  put32(20);
  // Both entries point at the same directory; the tables' offsets are relative to the
  // file start, so they are moved by the header size.
  std::vector<std::uint8_t> moved = face;
  std::uint16_t n = static_cast<std::uint16_t>((moved[4] << 8) | moved[5]);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t rec = 12 + 16 * i + 8;
    std::uint32_t off = (std::uint32_t(moved[rec]) << 24) | (moved[rec + 1] << 16) | (moved[rec + 2] << 8) | moved[rec + 3];
    off += 20;
    for (int k = 0; k < 4; ++k) moved[rec + k] = static_cast<std::uint8_t>(off >> (24 - 8 * k));
  }
  ttc.insert(ttc.end(), moved.begin(), moved.end());
  EXPECT_TRUE(trak::read(ttc, 0));
  EXPECT_TRUE(trak::read(ttc, 1));
  EXPECT_FALSE(trak::read(ttc, 2));
}

TEST(HiddenAxes, InterpolatesFromNamedInstances) {
  auto font = crafted("hidden.ttf");
  struct Case {
    float weight;
    float expect;  // < 0: no setting
  } cases[] = {{550, 15}, {300, -1}, {400, -1}, {700, 20}, {900, 20}, {1000, 20}};
  for (const auto& c : cases) {
    auto v = hidden_axes::apply(font, 0, c.weight);
    if (c.expect < 0) {
      EXPECT_TRUE(v.empty()) << c.weight;
    } else {
      ASSERT_EQ(v.size(), 1u) << c.weight;
      EXPECT_EQ(v[0].tag, tag("HIDN"));
      EXPECT_FLOAT_EQ(v[0].value, c.expect) << c.weight;
    }
  }
  EXPECT_TRUE(hidden_axes::apply(crafted("trak.ttf"), 0, 700).empty());
  std::vector<std::uint8_t> woff = {'w', 'O', 'F', '2', 0, 0, 0, 0};
  EXPECT_TRUE(hidden_axes::apply(woff, 0, 700).empty());
}

}  // namespace
}  // namespace kelp::text

#include <vector>

#include "kelp/text/layout.h"

namespace kelp::text {
namespace {

// The last "trak" entry of the style's features decides: 0 turns tracking off, any other
// value leaves it on.
TEST(Tracking, LayoutAddsTrackingUnlessSwitchedOff) {
  TextCx cx({testdata::crafted("trak.ttf")}, "Trak Test", "Trak Test");
  auto width = [&](bool fixed, const std::vector<std::uint16_t>& trak) {
    TextStyle s;
    s.font_size = 10.5f;
    if (fixed) s.optical_size = {OpticalSizeMode::fixed, 9};
    for (const std::uint16_t v : trak) s.features.push_back({tag("trak"), v});
    return layout_plain(cx, "aaaa", {}, s, 0, 1, unbounded)->width;
  };
  const float plain = width(false, {});
  // Read at 9 points: T2 = 20, T1 = round(10) = 10, so each cluster gains 10.5 x 10 / 2048.
  const float tracked = plain + 4 * 10.5f * 10 / 2048;
  struct Case {
    std::vector<std::uint16_t> trak;
    bool on;
  };
  for (const Case& c : {Case{{}, true}, Case{{0}, false}, Case{{2}, true}, Case{{0, 1}, true}, Case{{1, 0}, false}}) {
    EXPECT_NEAR(width(true, c.trak), c.on ? tracked : plain, 1e-4) << c.trak.size() << " entries";
  }
}

}  // namespace
}  // namespace kelp::text
