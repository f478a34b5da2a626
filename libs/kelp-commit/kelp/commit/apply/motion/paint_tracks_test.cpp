// Paint tracks across a commit: a kept fill track keeps its fill; a property
// whose track is gone returns to rest.
#include "kelp/commit/apply/motion/paint_tracks.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "kelp/commit/node_paint.h"
#include "kelp/el/visual.h"

namespace kelp::commit::apply::motion {
namespace {

namespace prop = kelp_motion::prop;
constexpr NodeId kTrackedNode = 3;

using Source = std::shared_ptr<const runtime::live::BindingSource>;
Source new_track_source() { return std::make_shared<runtime::live::BindingSource>(); }

el::Binding track(el::BoundProperty kind, Source source) { return {.source = std::move(source), .kind = kind}; }
constexpr auto kOffsetTrack = el::BoundProperty::offset;
constexpr auto kScaleTrack = el::BoundProperty::scale;
constexpr auto kFillTrack = el::BoundProperty::fill;

FlatNode filled(el::Color fill) {
  FlatNode n;
  n.id = kTrackedNode;
  paint_mut(n).background = fill;
  return n;
}

TEST(PaintTracks, KeptTracksKeepTheirFillAndDroppedOnesReturnToRest) {
  const Source source = new_track_source();
  const Source other = new_track_source();
  const el::Color old_fill{1, 0, 0, 1}, new_fill{0, 1, 0, 1};
  struct Case {
    const char* name;
    std::vector<el::Binding> before, after;
    el::Color fill;        // the new node's fill after the step
    bool offset_at_rest;   // the offset was set back to (0, 0)
    bool scale_at_rest;    // the scale was set back to 1
  };
  const std::vector<Case> cases{
      {"the same fill track keeps the old fill", {track(kFillTrack, source)}, {track(kFillTrack, source)}, old_fill, false, false},
      {"a fill track of another identity does not", {track(kFillTrack, source)}, {track(kFillTrack, other)}, new_fill, false, false},
      {"a dropped offset track puts the offset back", {track(kOffsetTrack, source)}, {}, new_fill, true, false},
      {"a dropped scale track puts the scale back", {track(kScaleTrack, source)}, {}, new_fill, false, true},
      {"an offset track of another identity is still declared", {track(kOffsetTrack, source)}, {track(kOffsetTrack, other)}, new_fill, false,
       false},
  };
  for (const Case& c : cases) {
    kelp_motion::Scene scene;
    scene.insert(kTrackedNode, {}, false, 0);
    scene.retarget2(kTrackedNode, prop::Offset, kelp_motion::Invalidation::Offset, {5, 5});
    scene.retarget1(kTrackedNode, prop::Scale, kelp_motion::Invalidation::Scale, 2.0f);
    FlatList old_nodes{filled(old_fill)};
    visual_mut(old_nodes[0]).paint_tracks = c.before;
    FlatList new_nodes{filled(new_fill)};
    if (!c.after.empty()) visual_mut(new_nodes[0]).paint_tracks = c.after;
    runtime::Tx tx;
    const LandingHold hold;
    carry_paint_tracks(scene, {.old_nodes = old_nodes, .new_nodes = new_nodes, .tx = tx, .mode = {}, .hold = hold});
    EXPECT_EQ(paint_of(new_nodes[0]).background, c.fill) << c.name;
    scene.frame();
    EXPECT_EQ(*scene.store.value1(kTrackedNode, prop::Offset) == 0.0f, c.offset_at_rest) << c.name;
    EXPECT_EQ(*scene.store.value1(kTrackedNode, prop::Scale) == 1.0f, c.scale_at_rest) << c.name;
  }
}

// The new node's record is shared with another holder (an element value keeps the
// declaration): the running state goes into the node's own copy, never into the
// shared declaration. A reset keeps what the old run moved between and clears when it
// began, so the move plays again from its start.
TEST(PaintTracks, TheRunningStateGoesIntoTheNodesOwnRecordAndAResetClearsItsStart) {
  const Source source = new_track_source();
  const runtime::live::SampleState running{
      .seen = 4, .last = {0.5f}, .started = true, .from = {0.2f}, .to = {1.0f}, .start = 2.0, .moving = true};
  for (const bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "no reset");
    kelp_motion::Scene scene;
    scene.insert(kTrackedNode, {}, false, 0);
    FlatList old_nodes{filled({1, 1, 1, 1})};
    visual_mut(old_nodes[0]).paint_tracks = {track(el::BoundProperty::opacity, source)};
    visual_mut(old_nodes[0]).paint_tracks[0].state = running;
    FlatList new_nodes{filled({1, 1, 1, 1})};
    visual_mut(new_nodes[0]).paint_tracks = {track(el::BoundProperty::opacity, source)};
    const Rc<el::VisualRecord> declared = new_nodes[0].visual;  // the other holder
    runtime::Tx tx;
    tx.reset = reset;
    const LandingHold hold;
    carry_paint_tracks(scene, {.old_nodes = old_nodes, .new_nodes = new_nodes, .tx = tx, .mode = {}, .hold = hold});
    const runtime::live::SampleState& taken = new_nodes[0].visual->paint_tracks[0].state;
    EXPECT_EQ(taken.seen, running.seen);
    EXPECT_EQ(taken.last, running.last);
    EXPECT_EQ(taken.to, running.to);
    EXPECT_TRUE(taken.moving);
    EXPECT_EQ(taken.start, reset ? std::nullopt : running.start);
    EXPECT_FALSE(declared->paint_tracks[0].state.started) << "the shared declaration is left as it was";
  }
}

// Old nodes 0..3 (ids 1..4) carried into the new list, each declaring an offset track
// and a fill track of its own; the new nodes declare only the fill tracks, so every
// old node read puts its offset back and keeps its fill. The runs that moved their
// nodes leave placeholders, and are not read; what the pass does must be what the
// pass over the whole old list does.
TEST(PaintTracks, OnlyTheOldNodesOutsideMovedRunsAreReadAndTheOutcomeIsTheFullPass) {
  struct Case {
    const char* name;
    std::vector<SpliceRun> runs;
  };
  const std::vector<Case> cases{
      {"no run", {}},
      {"a moved run", {{.new_start = 1, .old_start = 1, .count = 2, .same_paths = true, .moved = true}}},
      {"the whole list moved", {{.new_start = 0, .old_start = 0, .count = 4, .same_paths = true, .moved = true}}},
      {"a copied run is read", {{.new_start = 1, .old_start = 1, .count = 2, .same_paths = true, .moved = false}}},
      {"a moved and a copied run",
       {{.new_start = 0, .old_start = 0, .count = 1, .same_paths = true, .moved = true},
        {.new_start = 2, .old_start = 2, .count = 2, .same_paths = true, .moved = false}}},
  };
  const el::Color old_fill{1, 0, 0, 1}, new_fill{0, 1, 0, 1};
  std::vector<Source> sources;
  for (int k = 0; k < 4; ++k) sources.push_back(new_track_source());
  struct World {
    kelp_motion::Scene scene;
    FlatList old_nodes, new_nodes;
  };
  const auto build = [&](World& w, std::span<const SpliceRun> runs) {
    for (NodeId id = 1; id <= 4; ++id) {
      w.scene.insert(id, {}, false, 0);
      w.scene.retarget2(id, prop::Offset, kelp_motion::Invalidation::Offset, {5, 5});
    }
    for (std::uint32_t k = 0; k < 4; ++k) {
      FlatNode n = filled(old_fill);
      n.id = k + 1;
      visual_mut(n).paint_tracks = {track(kOffsetTrack, sources[k]), track(kFillTrack, sources[k])};
      w.old_nodes.push_back(n);
      n = filled(new_fill);
      n.id = k + 1;
      visual_mut(n).paint_tracks = {track(kFillTrack, sources[k])};
      w.new_nodes.push_back(n);
    }
    for (const SpliceRun& r : runs) {
      if (!r.moved) continue;
      for (std::uint32_t k = 0; k < r.count; ++k) {
        w.new_nodes[r.new_start + k] = std::move(w.old_nodes[r.old_start + k]);
        leave_placeholder(w.old_nodes[r.old_start + k]);
      }
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World fast, full;
    build(fast, c.runs);
    build(full, c.runs);
    runtime::Tx tx;
    const LandingHold hold;
    const auto plan = [&](World& w, std::span<const SpliceRun> carried) {
      return ApplyPlan{
          .old_nodes = w.old_nodes, .new_nodes = w.new_nodes, .tx = tx, .mode = {}, .hold = hold, .carried = carried};
    };
    carry_paint_tracks(fast.scene, plan(fast, c.runs));
    carry_paint_tracks(full.scene, plan(full, {}));
    fast.scene.frame();
    full.scene.frame();
    for (std::uint32_t k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(paint_of(fast.new_nodes[k]).background, paint_of(full.new_nodes[k]).background);
      EXPECT_EQ(*fast.scene.store.value1(k + 1, prop::Offset), *full.scene.store.value1(k + 1, prop::Offset));
    }
  }
}

}  // namespace
}  // namespace kelp::commit::apply::motion
