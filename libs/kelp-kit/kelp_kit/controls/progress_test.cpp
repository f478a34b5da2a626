/*
 * Checks the element trees of the progress bar, the spinner and the radar loader without running a
 * layout or an animation. The tests build a control from a theme, walk its children by position
 * and compare such things as roles, keys, styles, colours and loop specs with expected values. Two
 * helpers reach the bar's track and fill, and tables of cases cover the clamping, the header's
 * contents and the spinner's ink.
 */
#include <gtest/gtest.h>

#include "kelp/el/paint.h"
#include "kelp_kit/controls/progress.h"
#include "kelp_motion/looping.h"

namespace kelp_kit {
namespace {

using kelp::el::Length;

// The track is the last child whether or not a header comes first, so back() finds it in both
// layouts.
const El& progress_test_track(const El& bar) { return bar.children().back(); }
const El& progress_test_fill(const El& bar) { return progress_test_track(bar).children().at(0); }

TEST(KitProgressTest, ADeterminateValueIsClampedRoundedAndShown) {
  const KitTheme theme = KitTheme::base(false);
  const struct {
    float value;
    double accessible;
    std::string text;
    float width;
  } cases[] = {{0.123456f, 0.1235, "12%", 0.123456f}, {1.5f, 1.0, "100%", 1.0f},   {-0.25f, 0.0, "0%", 0.0f},
               {0.125f, 0.125, "13%", 0.125f},         {0.99996f, 1.0, "100%", 0.99996f}};
  for (const auto& k : cases) {
    const El bar = ProgressBar::view({.label = "Uploading", .value = k.value, .show_value = true}, theme);
    const auto& extras = *bar.visual()->access.extras;
    ASSERT_TRUE(extras.range.has_value());
    EXPECT_DOUBLE_EQ(extras.range->value, k.accessible) << k.value;
    EXPECT_EQ(extras.range->min, 0);
    EXPECT_EQ(extras.range->max, 1);
    EXPECT_EQ(extras.description, k.text);
    const El& header = bar.children().at(0);
    // Label, spacer and value, in that order, which puts the percentage at index 2.
    ASSERT_EQ(header.children().size(), 3u);
    EXPECT_EQ(header.children()[2].key(), "value");
    EXPECT_EQ(header.children()[2].text_body()->text, k.text);
    EXPECT_EQ(header.children()[2].text_body()->color, theme.colors.text_muted_2);
    EXPECT_EQ(progress_test_fill(bar).style().expand().size.width, Length::percent(k.width));
    // A null visual() counts as having no loop.
    EXPECT_FALSE(progress_test_fill(bar).visual() && progress_test_fill(bar).visual()->loop.has_value());
  }
}

TEST(KitProgressTest, TheHeaderHoldsWhatTheBarShows) {
  const KitTheme theme = KitTheme::base(false);
  const struct {
    std::optional<std::string> label;
    std::optional<float> value;
    bool show_value;
    // A nullopt key stands for the spacer, the one header child built without a key.
    std::vector<std::optional<std::string>> header;  // child keys; empty: no header
  } cases[] = {{std::nullopt, std::nullopt, true, {std::nullopt}},
               {std::nullopt, 0.5f, false, {}},
               {"Uploading", std::nullopt, false, {"label", std::nullopt}},
               {"Uploading", 0.5f, true, {"label", std::nullopt, "value"}},
               {std::nullopt, 0.5f, true, {std::nullopt, "value"}}};
  for (const auto& k : cases) {
    const El bar = ProgressBar::view({.label = k.label, .value = k.value, .show_value = k.show_value}, theme);
    EXPECT_EQ(bar.role(), "progressbar");
    EXPECT_EQ(bar.label(), k.label);
    if (k.header.empty()) {
      ASSERT_EQ(bar.children().size(), 1u);
      EXPECT_EQ(bar.children()[0].key(), "track");
      // The lone child is the track here, so the header checks below must not run.
      continue;
    }
    ASSERT_EQ(bar.children().size(), 2u);
    const El& header = bar.children()[0];
    EXPECT_EQ(header.key(), "header");
    EXPECT_TRUE(header.hidden_from_access());
    ASSERT_EQ(header.children().size(), k.header.size());
    for (std::size_t i = 0; i < k.header.size(); ++i) EXPECT_EQ(header.children()[i].key(), k.header[i]);
  }
}

TEST(KitProgressTest, AnIndeterminateBarSweepsAQuarterWideSegment) {
  const KitTheme theme = KitTheme::base(true);
  const El bar = ProgressBar::view({}, theme);
  // With no value there is neither a range nor a description, so the bar has no extras at all.
  EXPECT_FALSE(bar.visual() && bar.visual()->access.extras);
  const El& track = progress_test_track(bar);
  EXPECT_EQ(track.style().expand().size.height, Length::points(8));
  EXPECT_EQ(track.paint().background, theme.colors.control_fill);
  EXPECT_EQ(track.paint().border_color, theme.colors.control_border);
  EXPECT_TRUE(track.decoration()->clip);
  EXPECT_TRUE(track.hidden_from_access());
  const El& fill = progress_test_fill(bar);
  EXPECT_EQ(fill.style().expand().size.width, Length::percent(0.25f));
  EXPECT_EQ(fill.paint().background, theme.colors.control_mark_off);
  ASSERT_TRUE(fill.visual()->loop.has_value());
  const kelp_motion::LoopSpec& loop = *fill.visual()->loop;
  EXPECT_EQ(loop.period, 1.4);
  EXPECT_EQ(loop.delay, 0.0);
  const auto* sweep = std::get_if<kelp_motion::curve::Sweep>(&loop.curve);
  ASSERT_NE(sweep, nullptr);
  // Offsets count in segment widths. With a segment a quarter of the track wide, -1 starts it at
  // -0.25 of the track and 4 puts its left edge at 1.0, so it is fully outside at both ends.
  EXPECT_EQ(sweep->from.x, -1);
  EXPECT_EQ(sweep->from.y, 0);
  EXPECT_EQ(sweep->to.x, 4);
  EXPECT_EQ(sweep->to.y, 0);
}

TEST(KitProgressTest, TheSpinnerTurnsAnArcOverAFaintRing) {
  const KitTheme theme = KitTheme::base(false);
  // The first case leaves the colour out to reach the theme's icon_muted; the second must override
  // it on both icons.
  const struct {
    std::optional<Color> color;
    Color ink;
  } cases[] = {{std::nullopt, theme.colors.icon_muted}, {Color{1, 0, 0, 1}, Color{1, 0, 0, 1}}};
  for (const auto& k : cases) {
    const El spinner = Spinner::view({.color = k.color, .size = 24}, theme);
    EXPECT_EQ(spinner.role(), "progressbar");
    EXPECT_EQ(spinner.label(), "Loading");
    EXPECT_EQ(spinner.style().expand().size.width, Length::points(24));
    ASSERT_EQ(spinner.children().size(), 2u);
    const El& ring = spinner.children()[0];
    const El& arc = spinner.children()[1];
    EXPECT_EQ(ring.decoration()->icon, &kLoaderRing.drawing);
    EXPECT_EQ(ring.paint().opacity, 0.2f);
    EXPECT_EQ(ring.decoration()->icon_tint, k.ink);
    EXPECT_EQ(ring.style().expand().position, box_layout::Position::Absolute);
    EXPECT_EQ(arc.decoration()->icon, &kLoaderArc.drawing);
    EXPECT_EQ(arc.decoration()->icon_tint, k.ink);
    EXPECT_EQ(arc.style().expand().inset.left, Length::points(0));
    ASSERT_TRUE(arc.visual()->loop.has_value());
    EXPECT_TRUE(std::holds_alternative<kelp_motion::curve::Spin>(arc.visual()->loop->curve));
    EXPECT_EQ(arc.visual()->loop->period, 0.9);
  }
}

}  // namespace
}  // namespace kelp_kit

namespace kelp_kit {
namespace {

// At size 32 the scale is 32 / 16 = 2, so a 4-point dot is 2 units in the design box and its
// corner radius is 0.24 * 4 = 0.96.
TEST(KitRadarLoaderTest, DotsScaleToTheLoadersSize) {
  const KitTheme theme = KitTheme::base(false);
  const El radar = RadarLoader::view({.size = 32}, theme);
  EXPECT_EQ(radar.role(), "progressbar");
  EXPECT_EQ(radar.label(), "Loading");
  ASSERT_EQ(radar.children().size(), 25u);
  for (std::size_t i = 0; i < 25; ++i) {
    const El& dot = radar.children()[i];
    EXPECT_EQ(dot.key(), "d" + std::to_string(i));
    EXPECT_EQ(dot.style().expand().size.width, kelp::el::Length::points(4));
    EXPECT_FLOAT_EQ(dot.paint().radii[0], 0.96f);
    EXPECT_EQ(dot.paint().background, theme.colors.dialog_title);
  }
  // Index 12 is the middle of 25. A 4-point dot centred in 32 points starts at (32 - 4) / 2 = 14.
  const El& centre = radar.children()[12];
  EXPECT_EQ(centre.style().expand().inset.left, kelp::el::Length::points(14));
  EXPECT_EQ(centre.style().expand().inset.top, kelp::el::Length::points(14));
  EXPECT_FLOAT_EQ(centre.paint().opacity, 0.64f);
  // The centre dot has no keyframes, so it takes its static opacity and no loop.
  EXPECT_FALSE(centre.visual() && centre.visual()->loop);
}

TEST(KitRadarLoaderTest, AnimatedDotsLoopTheirClassCurveFromTheirPhase) {
  const El radar = RadarLoader::view({.color = Color{1, 0, 0, 1}, .size = 16}, KitTheme::base(true));
  const El& top = radar.children()[2];
  EXPECT_EQ(top.paint().background, (Color{1, 0, 0, 1}));
  ASSERT_TRUE(top.visual() && top.visual()->loop);
  const kelp_motion::LoopSpec& loop = *top.visual()->loop;
  // The loop's period is a double widened from the float 1.8f, which isn't exactly 1.8, so it is
  // compared as a float.
  EXPECT_FLOAT_EQ(static_cast<float>(loop.period), 1.8f);
  EXPECT_EQ(loop.delay, 0.0);
  const auto* wave = std::get_if<kelp_motion::curve::Wave>(&loop.curve);
  ASSERT_NE(wave, nullptr);
  EXPECT_EQ(wave->period, 1.8f);
  EXPECT_EQ(wave->offset, 0.0f);
  EXPECT_FLOAT_EQ(wave->rest, 0.337f);
  EXPECT_EQ(wave->extra, 60.0f);
  EXPECT_EQ(wave->points.front().x, 0);
  EXPECT_EQ(wave->points.back().x, 1);
}

}  // namespace
}  // namespace kelp_kit
