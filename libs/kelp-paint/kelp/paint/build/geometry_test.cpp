/*
 * Checks the geometry and edge snapping of painted nodes with inputs small enough to follow by
 * hand. The snapping tests pass edges, a shift and a parent record to snap_plain and look at the
 * rectangle, the reference record and the history left in the PixelSnap state. The memo tests fill
 * an entry with a first call, then change the inputs or mark the entry with the value 77, so that
 * a kept answer can be told from one worked out again. A memo is sized by its begin function
 * before a position in it is asked for. The geometry tests compare geometry_of with worked
 * numbers, and the last test fixes the margin of in_view.
 */
#include "kelp/paint/build/geometry.h"

#include <gtest/gtest.h>

namespace kelp::paint::build {
namespace {

TEST(SnapPlain, EdgesOnWholePixels) {
  struct Case {
    const char* what;
    float x0, x1;
    float shift;
    float out0, out1;
  };
  // A width of 0.6 px has both edges rounding to 4, so the far one is pushed to 5. A width of 0.4
  // px is under the half-pixel limit and its edges come back as given, not even moved to the 1/64
  // grid (3.7 would become 3.703125). In the last row the shift is taken off first, 10.5 to 10,
  // and returns rounded to 1, which gives 11.
  const Case cases[] = {
      {"plain rounding", 5.2f, 15.5f, 0, 5, 16},
      {"at least one pixel", 3.7f, 4.3f, 0, 4, 5},
      {"under half a pixel keeps its edges", 3.7f, 4.1f, 0, 3.7f, 4.1f},
      {"half-pixel shift moves a whole pixel", 10.5f, 20.5f, 0.5f, 11, 21},
  };
  for (const Case& c : cases) {
    // A new state for each row, so no history from one row can reach the next.
    pixel_snap::PixelSnap state;
    const PlainSnap s = snap_plain(state, 1, {c.x0, 0, c.x1, 10}, {c.shift, 0}, {});
    EXPECT_FLOAT_EQ(s.rect.x, c.out0) << c.what;
    EXPECT_FLOAT_EQ(s.rect.z, c.out1) << c.what;
  }
}

TEST(SnapPlain, CentredChildKeepsEqualInsets) {
  pixel_snap::PixelSnap state;
  // Parent and child are both centred on x = 20. The child's near edge rounds from 15.5 to 16, an
  // inset of 6 from the parent's snapped 10, and the far edge then takes the same inset from 30,
  // which gives 24.
  const pixel_snap::SnapFrame parent{.present = true, .quantised = {10.5f, 0, 29.5f, 10}, .snapped = {10, 0, 30, 10}};
  const PlainSnap s = snap_plain(state, 1, {15.5f, 2, 24.5f, 8}, {0, 0}, parent);
  EXPECT_FLOAT_EQ(s.rect.x, 16);
  EXPECT_FLOAT_EQ(s.rect.z, 24);  // plain rounding would give 25
  // The same child without a parent record has nothing to be centred in, so 24.5 rounds up by
  // itself.
  const PlainSnap off = snap_plain(state, 1, {15.5f, 2, 24.5f, 8}, {0, 0}, {});
  EXPECT_FLOAT_EQ(off.rect.z, 25);
}

TEST(SnapPlain, ReferenceHoldsQuantisedAndSnappedEdgesTwiceAndNoTails) {
  pixel_snap::PixelSnap state;
  const PlainSnap s = snap_plain(state, 1, {5.2f, 1.0f, 15.5f, 3.0f}, {0, 0}, {});
  // 5.2 × 64 is 332.8, which rounds to 333, and 333 / 64 is 5.203125. The other edges already lie
  // on the grid.
  const pixel_snap::Edges quantised{5.203125f, 1, 15.5f, 3};
  const pixel_snap::Edges snapped{5, 1, 16, 3};
  EXPECT_EQ(s.reference, (pixel_snap::SnapFrame{.present = true,
                                                .quantised = quantised,
                                                .snapped = snapped,
                                                .exact = quantised,
                                                .snapped_rounded = snapped,
                                                .ratios = {}}));
}

// Under a parent with tails, a centred child is snapped with the parent's history (its
// memo is kept); a child that is not centred is snapped plainly and keeps none.
TEST(SnapPlain, CentredChildUnderTailsKeepsAHistory) {
  struct Case {
    const char* what;
    Vec4 child;
    bool memo;
  };
  // The ratios of 0.5 on the two x edges are what gives this parent a history to follow; the y
  // edges have none.
  const pixel_snap::SnapFrame parent{.present = true,
                                     .quantised = {10.5f, 0, 29.5f, 10},
                                     .snapped = {10, 0, 30, 10},
                                     .exact = {10.5f, 0, 29.5f, 10},
                                     .snapped_rounded = {10, 0, 30, 10},
                                     .ratios = {0.5f, 0, 0.5f, 0}};
  // The first child has insets of 5 on both sides across; its centre down is 4.5 against the
  // parent's 5, so being centred in one direction is enough. The second has insets of 2 and 5
  // across and is centred in neither direction.
  const Case cases[] = {
      {"centred", {15.5f, 2, 24.5f, 7}, true},
      {"off centre", {12.5f, 2, 24.5f, 7}, false},
  };
  for (const Case& c : cases) {
    pixel_snap::PixelSnap state;
    // The frame is begun before the old history is planted, so if the entry is gone afterwards it
    // was snap_plain that removed it.
    pixel_snap::begin_frame(state, 100, 100, 0);
    state.memos[1] = {};  // a history from an earlier frame
    const PlainSnap s = snap_plain(state, 1, c.child, {0, 0}, parent);
    EXPECT_EQ(state.memos.contains(1), c.memo) << c.what;
    // Plain snapping leaves the ratios at 0, so ratios other than 0 show that the centred child
    // really took the parent's path and did not just keep the planted entry.
    EXPECT_EQ(s.reference.ratios != pixel_snap::Edges{}, c.memo) << c.what;
  }
}

// Every input of a plain snap, a zero's sign included, changes the key, and a memo
// holding the snap of other inputs works the changed ones out afresh.
TEST(PlainSnapMemo, EveryInputChangesTheKey) {
  const Vec4 rect{5.2f, 1, 15.5f, 3};
  const std::array<float, 2> shift{0.5f, 0};
  // The ratios are left at 0, so this parent has no history to follow and the memo is used; with
  // tails it would be passed by and the second half of the loop would prove nothing.
  const pixel_snap::SnapFrame parent{.present = true,
                                     .quantised = {0.5f, 0, 29.5f, 10},
                                     .snapped = {0, 0, 30, 10},
                                     .exact = {0.5f, 0, 29.5f, 10},
                                     .snapped_rounded = {0, 0, 30, 10}};
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing; their auto
    // parameters are deduced from this signature.
    void (*change)(Vec4&, std::array<float, 2>&, pixel_snap::SnapFrame&);
  };
  // One input changes per row, so a failure names the input that the key lacks. The key's 27 words
  // are 4 for the rectangle, 2 for the shift, 1 for the parent's presence and 20 for its five sets
  // of edges. The ratios row uses -0.0f, which compares equal to 0 and differs only in its bits.
  const Case cases[] = {
      {"rectangle", [](Vec4& r, auto&, auto&) { r.z = 15.75f; }},
      {"shift", [](Vec4&, std::array<float, 2>& s, auto&) { s[1] = 0.25f; }},
      {"a negative zero shift", [](Vec4&, std::array<float, 2>& s, auto&) { s[1] = -0.0f; }},
      {"no parent record", [](Vec4&, auto&, pixel_snap::SnapFrame& p) { p.present = false; }},
      {"parent's quantised edges", [](Vec4&, auto&, pixel_snap::SnapFrame& p) { p.quantised[2] = 29.25f; }},
      {"parent's snapped edges", [](Vec4&, auto&, pixel_snap::SnapFrame& p) { p.snapped[0] = 1; }},
      {"parent's exact edges", [](Vec4&, auto&, pixel_snap::SnapFrame& p) { p.exact[3] = 9.5f; }},
      {"parent's rounded edges", [](Vec4&, auto&, pixel_snap::SnapFrame& p) { p.snapped_rounded[1] = 1; }},
      {"parent's ratios", [](Vec4&, auto&, pixel_snap::SnapFrame& p) { p.ratios[0] = -0.0f; }},
  };
  for (const Case& c : cases) {
    Vec4 r = rect;
    std::array<float, 2> s = shift;
    pixel_snap::SnapFrame p = parent;
    c.change(r, s, p);
    EXPECT_NE(plain_snap_key(r, s, p), plain_snap_key(rect, shift, parent)) << c.what;

    // The first call fills the entry with the unchanged inputs, so the second one meets a known
    // entry whose key must not match. A row whose change leaves the snap numerically equal would
    // pass the two comparisons even with the old snap, so there the key check above is the one
    // that counts.
    PlainSnapMemo memo;
    begin_plain_snap_memo(memo, 1);
    pixel_snap::PixelSnap state;
    plain_snap_at(memo, 0, state, 1, rect, shift, parent);
    const PlainSnap again = plain_snap_at(memo, 0, state, 1, r, s, p);
    const PlainSnap fresh = snap_plain(state, 1, r, s, p);
    EXPECT_EQ(again.rect, fresh.rect) << c.what;
    EXPECT_EQ(again.reference, fresh.reference) << c.what;
  }
}

// The same inputs take the kept snap back, and the node's own history is still
// forgotten; under a parent with history to follow the memo is passed by, and the
// centred child keeps its history as snap_plain gives it one.
TEST(PlainSnapMemo, TheSameInputsTakeTheKeptSnapBack) {
  const Vec4 rect{15.5f, 2, 24.5f, 7};
  PlainSnapMemo memo;
  begin_plain_snap_memo(memo, 1);
  pixel_snap::PixelSnap state;
  pixel_snap::begin_frame(state, 100, 100, 0);
  plain_snap_at(memo, 0, state, 1, rect, {0, 0}, {});
  memo.entries[0].snap.rect.x = 77;  // a value snap_plain never gives these inputs
  state.memos[1] = {};               // a history from an earlier frame
  // Getting 77 back proves that the entry was used, and the next check that the planted history
  // was dropped all the same. Returning early on a match without forgetting it would fail there.
  EXPECT_EQ(plain_snap_at(memo, 0, state, 1, rect, {0, 0}, {}).rect.x, 77);
  EXPECT_FALSE(state.memos.contains(1));
  // Growing the memo must keep position 0 with its mark, while the new position 1 has to be worked
  // out: 15.5 rounds to 16.
  begin_plain_snap_memo(memo, 2);
  EXPECT_EQ(plain_snap_at(memo, 0, state, 1, rect, {0, 0}, {}).rect.x, 77);
  EXPECT_EQ(plain_snap_at(memo, 1, state, 1, rect, {0, 0}, {}).rect.x, 16);

  const pixel_snap::SnapFrame tails{.present = true,
                                    .quantised = {10.5f, 0, 29.5f, 10},
                                    .snapped = {10, 0, 30, 10},
                                    .exact = {10.5f, 0, 29.5f, 10},
                                    .snapped_rounded = {10, 0, 30, 10},
                                    .ratios = {0.5f, 0, 0.5f, 0}};
  // The entry's key is made to match the inputs under the parent with tails while its snap still
  // holds 77. A lookup that compared keys before asking about the parent's history would return 77
  // here.
  memo.entries[0].key = plain_snap_key(rect, {0, 0}, tails);
  const PlainSnap followed = plain_snap_at(memo, 0, state, 1, rect, {0, 0}, tails);
  EXPECT_NE(followed.rect.x, 77);
  EXPECT_TRUE(state.memos.contains(1));
  EXPECT_NE(followed.reference.ratios, pixel_snap::Edges{});
}

TEST(Geometry, PaintedSizeSnapsToTheLayoutSize) {
  // The painted width comes from the far edge less the near one, with every scale at 1, so a
  // difference from the layout width of 100 can only come from the snapping.
  const auto width = [&](float painted) {
    const Geometry g = geometry_of({.scene_rect = {0, 0, painted, 10}, .layout_size = {100, 10}, .device_scale = 1});
    return g.painted_rect.z - g.painted_rect.x;
  };
  // A difference of 0.02 is taken up into the layout size and one of 0.05 is kept, so the
  // tolerance lies between the two.
  EXPECT_FLOAT_EQ(width(100.02f), 100);
  EXPECT_FLOAT_EQ(width(100.05f), 100.05f);
}

TEST(Geometry, InheritedZoomScalesAboutTheOrigins) {
  const Geometry g = geometry_of({.scene_rect = {20, 20, 10, 10},
                                  .layout_size = {10, 10},
                                  .device_scale = 2,
                                  .zoom = 2,
                                  .zoom_origins = {10, 10, 10, 10}});
  // The near edge is 10 + (20 - 10) × 2 = 30 and the size doubles to 20, which gives 50. The
  // device scale of 2 then doubles the edges to 60 and 100, but it is no part of total_scale,
  // which stays at the zoom of 2.
  EXPECT_EQ(g.painted_rect, (Vec4{30, 30, 50, 50}));
  EXPECT_EQ(g.device_rect, (Vec4{60, 60, 100, 100}));
  EXPECT_FLOAT_EQ(g.total_scale, 2);
}

TEST(Geometry, AFlyingNodeIsFittedToItsTravellingBox) {
  struct Case {
    const char* what;
    bool fits;
    std::array<float, 2> painted, layout;
    std::optional<TravelFit> fit;
    bool unscaled = false;  // it travels without scaling
  };
  // In the first row the ratios are 1.5 across and 1 down; the longer one gives a box of 300 by
  // 150, and (100 - 150) / 2 is -25. At its own size a node is centred only down, (140 - 100) / 2
  // = 20, and the spare 100 across leaves the x offset at 0. Ratios of 0.5 and 0.4 give 50 by 50
  // and an offset of -5. A layout width of 0 has no ratio, so there is no fit.
  const Case cases[] = {
      {"wider than laid out", true, {300, 100}, {200, 100}, TravelFit{.scale = 1.5f, .offset = {0, -25}}},
      {"wider, at its own size", true, {300, 100}, {200, 100}, TravelFit{.scale = 1, .offset = {0, 0}}, true},
      {"taller, at its own size", true, {300, 140}, {200, 100}, TravelFit{.scale = 1, .offset = {0, 20}}, true},
      {"smaller both ways", true, {50, 40}, {100, 100}, TravelFit{.scale = 0.5f, .offset = {0, -5}}},
      {"not flying, or with a landing record", false, {300, 100}, {200, 100}, std::nullopt},
      {"laid out empty", true, {300, 100}, {0, 100}, std::nullopt},
  };
  for (const Case& c : cases) {
    // The box stands at (10, 20), yet the expected offsets do not contain that position: they are
    // relative to the travelling box.
    const Geometry g = geometry_of({.scene_rect = {10, 20, c.painted[0], c.painted[1]},
                                    .layout_size = c.layout,
                                    .device_scale = 1,
                                    .fits_travel = c.fits,
                                    .travel_unscaled = c.unscaled});
    // This has to stop the test on a mismatch, as the lines below read through the optional.
    ASSERT_EQ(g.travel_fit.has_value(), c.fit.has_value()) << c.what;
    if (!c.fit) continue;
    EXPECT_FLOAT_EQ(g.travel_fit->scale, c.fit->scale) << c.what;
    EXPECT_FLOAT_EQ(g.travel_fit->offset[0], c.fit->offset[0]) << c.what;
    EXPECT_FLOAT_EQ(g.travel_fit->offset[1], c.fit->offset[1]) << c.what;
  }
}

// Every input, a zero's sign included, changes the key: a position's geometry is taken
// back only for the very same inputs.
TEST(GeometryMemo, EveryInputChangesTheKey) {
  // The translation starts at positive zero so that the negative zero row differs from it in the
  // sign bit alone.
  const GeometryInputs base{.scene_rect = {10, 20, 30, 40},
                            .origin = {5, 6},
                            .layout_size = {30, 40},
                            .device_scale = 2,
                            .zoom_origins = {1, 2, 3, 4},
                            .translation = {0, 0}};
  struct Case {
    const char* what;
    void (*change)(GeometryInputs&);
  };
  // The key's 23 words are the 21 floats of the inputs and the two flags. A new field of
  // GeometryInputs needs a row here as well as its place in the key.
  const Case cases[] = {
      {"scene rect", [](GeometryInputs& g) { g.scene_rect.w = 41; }},
      {"transform origin", [](GeometryInputs& g) { g.origin[1] = 7; }},
      {"layout size", [](GeometryInputs& g) { g.layout_size[0] = 31; }},
      {"presence scale", [](GeometryInputs& g) { g.presence_scale = 0.5f; }},
      {"node scale", [](GeometryInputs& g) { g.node_scale = 1.5f; }},
      {"press scale", [](GeometryInputs& g) { g.press_scale = 0.97f; }},
      {"presence blur", [](GeometryInputs& g) { g.presence_blur = 2; }},
      {"device scale", [](GeometryInputs& g) { g.device_scale = 1; }},
      {"inherited zoom", [](GeometryInputs& g) { g.zoom = 2; }},
      {"zoom origins", [](GeometryInputs& g) { g.zoom_origins[3] = 5; }},
      {"inherited blur", [](GeometryInputs& g) { g.blur = 1; }},
      {"translation", [](GeometryInputs& g) { g.translation[1] = -12.5f; }},
      {"a negative zero translation", [](GeometryInputs& g) { g.translation[0] = -0.0f; }},
      {"fitted to its travel", [](GeometryInputs& g) { g.fits_travel = true; }},
      {"fitted at its own size", [](GeometryInputs& g) { g.travel_unscaled = true; }},
  };
  for (const Case& c : cases) {
    GeometryInputs changed = base;
    c.change(changed);
    EXPECT_NE(geometry_key(changed), geometry_key(base)) << c.what;

    // A memo holding the base's geometry works the changed inputs out afresh.
    GeometryMemo memo;
    begin_geometry_memo(memo, 1);
    // This call finds the position unknown and fills it, which leaves a known entry for the
    // changed inputs to miss.
    const Geometry first = geometry_at(memo, 0, base);
    EXPECT_EQ(first.device_rect, geometry_of(base).device_rect) << c.what;
    const Geometry again = geometry_at(memo, 0, changed);
    const Geometry fresh = geometry_of(changed);
    // Geometry has no equality of its own, so the results are compared field by field, on fields
    // that the rows act on.
    EXPECT_EQ(again.device_rect, fresh.device_rect) << c.what;
    EXPECT_EQ(again.painted_rect, fresh.painted_rect) << c.what;
    EXPECT_EQ(again.total_scale, fresh.total_scale) << c.what;
    EXPECT_EQ(again.reach, fresh.reach) << c.what;
    EXPECT_EQ(again.travel_fit.has_value(), fresh.travel_fit.has_value()) << c.what;
  }
}

// The memo answers from its entry for the same inputs: an entry marked with a geometry
// of its own is what comes back, and positions past the old size start unknown.
TEST(GeometryMemo, TheSameInputsTakeTheKeptGeometryBack) {
  const GeometryInputs in{.scene_rect = {0, 0, 10, 10}, .layout_size = {10, 10}, .device_scale = 1};
  GeometryMemo memo;
  begin_geometry_memo(memo, 1);
  geometry_at(memo, 0, in);
  memo.entries[0].geometry.reach = 77;  // a value geometry_of never gives these inputs
  EXPECT_EQ(geometry_at(memo, 0, in).reach, 77);
  begin_geometry_memo(memo, 2);
  EXPECT_EQ(geometry_at(memo, 0, in).reach, 77);
  // Position 1 is new and has to be worked out; without any blur its reach is 0.
  EXPECT_EQ(geometry_at(memo, 1, in).reach, 0);
}

TEST(InView, MarginIsReachPlusTwo) {
  // With an unbounded clip only the viewport limits the view. The node ends 3 px to its left: a
  // reach of 0 gives a margin of 2, which falls short, and a reach of 3 gives 5, which covers it.
  const Vec4 clip = draw::CLIP_UNBOUNDED;
  EXPECT_FALSE(in_view({-13, 0, -3, 10}, clip, 0, 100, 100));  // 3 px left of the viewport
  EXPECT_TRUE(in_view({-13, 0, -3, 10}, clip, 3, 100, 100));
}

}  // namespace
}  // namespace kelp::paint::build
