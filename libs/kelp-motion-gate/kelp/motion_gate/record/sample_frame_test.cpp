// Frames of a real window runtime sampled into the motion recording: what its paint and
// its scroll states know reaches the samples, the per-frame flags and the pictures.
#include "kelp/motion_gate/record/sample_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "kelp/el/el.h"
#include "kelp/el/paint.h"
#include "kelp/keys/gesture_entry.h"
#include "kelp/motion_gate/check/painted_table.h"
#include "kelp/motion_gate/record/raster.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/text/icon.h"

namespace kelp::motion_gate {
namespace {

using runtime::paint::testing::Window;

// Runs a test window and records each frame it runs. Watching begins in the constructor, before
// any frame can be painted, so the first picture already knows the marked glyphs.
struct Recorder {
  Window w;
  MotionRecording rec = make_recording({320, 200}, 60);

  explicit Recorder(runtime::RootView view) : w(std::move(view)) { watch_runtime(w.rt); }
  void frame(double seconds) {
    // The frame has to run before the sampling, which reads the display list and the scroll state
    // that this frame left behind.
    const bool animating = w.rt.frame(seconds, seconds);
    sample_frame(rec, w.rt, animating, w.road.tables().list.instances);
  }
  // Both lookups use `at`, so a key that was never recorded throws instead of adding an empty
  // track.
  const ElementTrack& track(const std::string& key) const { return rec.tracks.at(rec.key_index.at(key)); }
};

// A 300 × 100 list of ten 300 × 40 rows.
el::El list_view(el::StateRef) {
  // The rows take 400 points in a height of 100, which leaves 300 to scroll, well beyond the 30
  // that the test asks for.
  el::El list = el::El::column().key("list").size(300, 100).background({1, 1, 1, 1}).scroll(el::ScrollKind::Plain);
  for (int i = 0; i < 10; ++i)
    list = std::move(list).child(el::El().key("row" + std::to_string(i)).size(300, 40).background({0, 0, 0, 1}));
  return el::El::column().key("app").size(320, 200).child(std::move(list));
}

// Checks that a scrolled row's rect and offset cancel out. The painted rect goes up by 30 while
// the offset grows to 30, so their sum stays at the laid-out place.
TEST(SampleFrame, ScrolledRowsCarryTheScrollAsTheirOffsetAndTheFrameCarriesTheScrollSlot) {
  Recorder r(list_view);
  // These frames come before the wheel, so the row's first sample is an unscrolled one to compare
  // with.
  r.frame(0.1);
  r.frame(0.1);
  gesture::queue_wheel(r.w.rt, {.dy = -30, .x = 100, .y = 50, .precise = true});
  // Twenty frames of 0.1 s give the scroll two seconds to come to rest; the checks below need its
  // final position.
  for (int i = 0; i < 20; ++i) r.frame(0.1);
  ASSERT_NEAR(r.w.offset("list"), 30, 0.01);
  const std::string row = r.w.node("row3").key_path;
  const TrackSample& before = r.track(row).samples.front();
  const TrackSample& after = r.track(row).samples.back();
  EXPECT_EQ(before.offset, (std::array<float, 2>{0, 0}));
  EXPECT_FLOAT_EQ(after.offset[1], 30);
  // Painted 30 points higher, the row with its offset is where the list lays it out.
  EXPECT_FLOAT_EQ(after.rect.y, before.rect.y - 30);
  EXPECT_FLOAT_EQ(after.rect.y + after.offset[1], before.rect.y);
  // The list itself scrolls nothing of its own.
  EXPECT_EQ(r.track(r.w.node("list").key_path).samples.back().offset, (std::array<float, 2>{0, 0}));
  ASSERT_EQ(r.rec.scroll_slot.size(), r.rec.frame_count);
  EXPECT_FALSE(r.rec.scroll_slot.front().has_value());
  EXPECT_EQ(r.rec.scroll_slot.back(), (std::array<float, 4>{0, 30, 0, 300}));
  // While the wheel's scroll runs the rows are in a scroll; at rest they are not.
  const auto in_scroll = [&](const TrackSample& s) { return (s.flags & sample_flag::in_scroll) != 0; };
  EXPECT_TRUE(std::ranges::any_of(r.track(row).samples, in_scroll));
  EXPECT_FALSE(in_scroll(after));
}

// One look of the card: `style` applies it and the other fields are what the painted state must
// then report. `style` is a plain function pointer, so the lambdas in the table can't capture.
struct LookCase {
  const char* name;
  void (*style)(el::El&);
  float radius, blur, backdrop_blur;
  std::optional<std::array<float, 4>> effect;
  bool instant;
};

// The case that `look_view` builds. The view gets no case of its own as an argument, so this must
// be set before a `Recorder` runs a frame and must stay valid until its last one.
const LookCase* g_look = nullptr;

el::El look_view(el::StateRef) {
  el::El card = el::El().key("card").size(120, 60).background({0.2f, 0.4f, 0.9f, 1});
  g_look->style(card);
  return el::El::column().key("app").size(320, 200).child(std::move(card));
}

// Gives each look a fresh window and reads the card's last painted sample. Each case sets at most
// one property and expects the rest at their defaults, so a value that reaches the wrong field
// shows up.
TEST(SampleFrame, TheCardsCornersBlursEffectAndInstantFlagReachItsPaintedState) {
  const LookCase cases[] = {
      {"plain", [](el::El&) {}, 0, 0, 0, std::nullopt, false},
      {"the largest of its corners", [](el::El& e) { e = std::move(e).radii({4, 12, 2, 0}); }, 12, 0, 0,
       std::nullopt, false},
      {"a blur over it", [](el::El& e) { e.paint_mut().blur = 3; }, 0, 3, 0, std::nullopt, false},
      {"a blur behind it", [](el::El& e) { e.decor_mut().backdrop_blur = 8; }, 0, 0, 8, std::nullopt, false},
      {"an effect", [](el::El& e) { e.decor_mut().effect = el::EffectSpec{.value = 2, .params = {1, 2, 3, 4}}; }, 0,
       0, 0, std::array<float, 4>{1, 2, 3, 4}, false},
      {"declared to change at once", [](el::El& e) { e = std::move(e).instant(); }, 0, 0, 0, std::nullopt, true},
  };
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_look = &c;
    Recorder r(look_view);
    r.frame(0);
    r.frame(1);  // at rest
    const ElementTrack& card = r.track(r.w.node("card").key_path);
    // Painted entries run parallel to the samples; equal sizes ensure that the last painted entry
    // belongs to the last sample.
    ASSERT_EQ(card.painted.size(), card.samples.size());
    const check::painted::PaintedState p = check::painted::painted_state(card.painted.back());
    EXPECT_EQ(p.kind, check::painted::PaintedKind::painted);
    EXPECT_FLOAT_EQ(p.radius, c.radius);
    EXPECT_FLOAT_EQ(p.blur, c.blur);
    EXPECT_FLOAT_EQ(p.backdrop_blur, c.backdrop_blur);
    EXPECT_EQ(p.has_effect, c.effect.has_value());
    // Without an effect the parameters must be all zero, not left over from elsewhere.
    EXPECT_EQ(p.effect_params, c.effect.value_or(std::array<float, 4>{}));
    EXPECT_EQ(p.instant, c.instant);
  }
  g_look = nullptr;
}

// Runs two frames before the tick is installed, so the request falls in the third frame, index 2.
// That frame alone must carry the flag, both in the recording's list and in the card's painted
// samples.
TEST(SampleFrame, AFrameWhoseCommitAsksForAnInstantChangeIsMarkedWithEveryPaintedSampleOfIt) {
  const LookCase plain{"plain", [](el::El&) {}, 0, 0, 0, std::nullopt, false};
  g_look = &plain;
  Recorder r(look_view);
  r.frame(0);
  r.frame(0.1);
  bool asked = false;
  r.w.rt.tick = [&](el::StateRef, runtime::Tx& tx, double) {
    // `exchange` returns the old value, so only the first tick asks; the fourth frame shows that
    // the flag doesn't stick.
    if (!std::exchange(asked, true)) {
      tx.instant();
      tx.request_commit();
    }
    return false;
  };
  r.frame(0.1);
  r.frame(0.1);
  g_look = nullptr;
  EXPECT_EQ(r.rec.instant, (std::vector<bool>{false, false, true, false}));
  const ElementTrack& card = r.track(r.w.node("card").key_path);
  ASSERT_EQ(card.painted.size(), 4u);
  for (std::size_t f = 0; f < 4; ++f) EXPECT_EQ(card.painted[f]->instant, f == 2) << f;
  // The activity word was read and cleared by the recording.
  EXPECT_EQ(r.w.rt.frame_reasons, 0);
}

// A viewport 320 points wide that sticks to its end, over ten rows of 50 that follow.
float g_viewport_height = 100;

// The ten rows take 500 points. With a viewport of 100 the end lies at a scroll of 400, and with
// 130 at 370, so growing the viewport moves the rows' resting place by 30.
el::El pinned_view(el::StateRef) {
  el::El list = el::El::column().key("list").follow({});
  for (int i = 0; i < 10; ++i) list = std::move(list).child(el::El().key("r" + std::to_string(i)).size(320, 50));
  el::El viewport = el::El::column().key("vp").size(320, g_viewport_height).scroll(el::ScrollKind::StickToEnd);
  return el::El::column().key("app").child(std::move(viewport).child(std::move(list)));
}

// The settle gap belongs to the viewport, yet the flag is read on a row: a row counts as following
// when it or an ancestor has an unsettled follower.
TEST(SampleFrame, RowsFollowWhileTheirViewportsSettleGapCloses) {
  g_viewport_height = 100;
  Recorder r(pinned_view);
  // Lets the first layout come to rest, so the flag seen later can only come from the growth.
  for (int i = 0; i < 20; ++i) r.frame(1.0 / 60);
  const std::string row = r.w.node("r9").key_path;
  const auto following = [&](const TrackSample& s) { return (s.flags & sample_flag::following) != 0; };
  EXPECT_FALSE(following(r.track(row).samples.back())) << "at rest before the viewport grows";
  // The viewport grows at its bottom: its rows are let down to the new end over frames.
  g_viewport_height = 130;
  r.w.commit_next_frame();
  r.frame(1.0 / 60);
  // Uses the same 0.01 limit above which the sampling calls a gap open, so the flag expected next
  // has a cause that is seen to be there.
  EXPECT_GT(r.w.driver.state.scroll_states.at(r.w.node("vp").id).gap.value(), 0.01f);
  EXPECT_TRUE(following(r.track(row).samples.back()));
  for (int i = 0; i < 120; ++i) r.frame(1.0 / 60);
  EXPECT_FALSE(following(r.track(row).samples.back())) << "the gap has closed";
  // The height is a global and would otherwise carry over into a later use of the view.
  g_viewport_height = 100;
}

el::El hidden_view(el::StateRef) {
  return el::El::column()
      .key("app")
      .size(320, 200)
      .child(el::El().key("shown").size(40, 40).background({1, 1, 1, 1}))
      .child(el::El().key("hidden").size(40, 40).background({1, 1, 1, 1}).hidden());
}

// The visible sibling is the control: the flag has to tell the two apart, not be set on both.
TEST(SampleFrame, AHiddenElementsSamplesCarryTheSkipFlag) {
  Recorder r(hidden_view);
  r.frame(0);
  const auto skipped = [&](const char* key) {
    return (r.track(r.w.node(key).key_path).samples.back().flags & sample_flag::skip) != 0;
  };
  EXPECT_FALSE(skipped("shown"));
  EXPECT_TRUE(skipped("hidden"));
}

// A turned icon, drawn filtered with a one-texel apron.
el::El icon_view(el::StateRef) {
  static const text::IconSource square{"<rect width=\"16\" height=\"16\"/>", 16};
  return el::El::column()
      .key("app")
      .size(320, 200)
      .child(el::El::icon(square, 24).key("icon").icon_turn(0.125f).color({1, 1, 1, 1}));
}

// Follows a mark from the paint to the picture. The listed footprint must match the drawn glyph's
// atlas place and page, and the recorded picture must equal one made by hand with that mark.
TEST(SampleFrame, IconGlyphsDrawnWithAnApronAreMarkedForTheFramesPicture) {
  Recorder r(icon_view);
  r.frame(0);
  const std::vector<paint::FilteredFootprint>* marked = r.w.road.marked_glyphs();
  ASSERT_NE(marked, nullptr);
  ASSERT_EQ(marked->size(), 1u);
  const std::vector<draw::Instance> glyphs = r.w.of_kind(draw::InstanceKind::Glyph);
  ASSERT_EQ(glyphs.size(), 1u);
  const draw::Instance& g = glyphs[0];
  EXPECT_EQ((*marked)[0].x, g.uv.x);
  EXPECT_EQ((*marked)[0].y, g.uv.y);
  EXPECT_EQ(static_cast<float>((*marked)[0].page), g.params.z);
  // The recorded picture takes the glyph at its true size: as a picture told of the mark.
  const check::raster::MarkedGlyph mark{g.uv.x, g.uv.y, g.params.z};
  const FrameRaster told = check::raster::rasterize(glyphs, {&mark, 1}, 320, 200, 1);
  const FrameRaster untold = check::raster::rasterize(glyphs, {}, 320, 200, 1);
  // If the mark made no difference to the cells, the comparison below would pass even with the
  // mark lost.
  ASSERT_NE(told.cells, untold.cells) << "the apron must show in the picture for this test to tell";
  const FrameRaster recorded = check::raster::rasterize(r.w.road.tables().list.instances, {&mark, 1}, 320, 200, 1);
  EXPECT_EQ(r.rec.rasters.back()->cells, recorded.cells);
  // Without the recording the paint lists nothing.
  Window plain(icon_view);
  plain.frame(0);
  EXPECT_EQ(plain.road.marked_glyphs(), nullptr);
}

// A card whose declared scale or icon turn a commit changes.
struct MoveCase {
  const char* name;
  void (*style)(el::El&, bool moved);
};
// The view reads these two globals whenever it is built: the case to apply, and whether its change
// has been made.
const MoveCase* g_move = nullptr;
bool g_moved = false;

el::El moving_view(el::StateRef) {
  static const text::IconSource square{"<rect width=\"16\" height=\"16\"/>", 16};
  el::El card = el::El::icon(square, 24).key("card").color({1, 1, 1, 1});
  g_move->style(card, g_moved);
  return el::El::column().key("app").size(320, 200).child(std::move(card));
}

// Takes each case through rest, change and rest again. The flag must also go out at the end: a
// property that has once moved doesn't count as moving for good.
TEST(SampleFrame, AnElementWhoseDeclaredScaleOrIconTurnAnimatesIsSampledAsAnimatingUntilItRests) {
  const MoveCase cases[] = {
      {"declared scale", [](el::El& e, bool moved) { e = std::move(e).scale(moved ? 0.5f : 1.0f); }},
      {"icon turn", [](el::El& e, bool moved) { e = std::move(e).icon_turn(moved ? 0.5f : 0.0f); }},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_move = &c;
    // The case before leaves this true, and the new window has to start from the unmoved state.
    g_moved = false;
    Recorder r(moving_view);
    r.frame(0);
    r.frame(1);
    const auto animating = [&] {
      return (r.track(r.w.node("card").key_path).samples.back().flags & sample_flag::animating) != 0;
    };
    EXPECT_FALSE(animating()) << "at rest before the change";
    g_moved = true;
    // Setting the global alone tells the runtime nothing; the commit makes it build the view again
    // with the new value.
    r.w.commit_next_frame();
    r.frame(1.0 / 60);
    r.frame(1.0 / 60);
    EXPECT_TRUE(animating());
    // 180 frames at 60 per second give the motion three seconds to end.
    for (int i = 0; i < 180; ++i) r.frame(1.0 / 60);
    EXPECT_FALSE(animating()) << "at rest after the change";
  }
  g_move = nullptr;
}

}  // namespace
}  // namespace kelp::motion_gate
