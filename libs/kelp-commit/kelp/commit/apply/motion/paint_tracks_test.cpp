// Paint tracks across a commit: a kept fill track keeps its fill; a property
// whose track is gone returns to rest.
#include "kelp/commit/apply/motion/paint_tracks.h"

#include <gtest/gtest.h>

#include <memory>

#include "kelp/commit/node_paint.h"
#include "kelp/el/visual.h"

namespace kelp::commit::apply::motion {
namespace {

namespace prop = kelp_motion::prop;
constexpr NodeId kTrackedNode = 3;

FlatNode filled(el::Color fill) {
  FlatNode n;
  n.id = kTrackedNode;
  paint_mut(n).background = fill;
  return n;
}

TEST(PaintTracks, KeptTracksKeepTheirFillAndDroppedOnesReturnToRest) {
  const auto source = std::make_shared<int>(1);
  const auto other = std::make_shared<int>(2);
  const el::Color old_fill{1, 0, 0, 1}, new_fill{0, 1, 0, 1};
  struct Case {
    const char* name;
    std::vector<el::PaintTrack> before, after;
    el::Color fill;        // the new node's fill after the step
    bool offset_at_rest;   // the offset was set back to (0, 0)
    bool scale_at_rest;    // the scale was set back to 1
  };
  const std::vector<Case> cases{
      {"the same fill track keeps the old fill", {{3, source}}, {{3, source}}, old_fill, false, false},
      {"a fill track of another identity does not", {{3, source}}, {{3, other}}, new_fill, false, false},
      {"a dropped offset track puts the offset back", {{1, source}}, {}, new_fill, true, false},
      {"a dropped scale track puts the scale back", {{2, source}}, {}, new_fill, false, true},
      {"an offset track of another identity is still declared", {{1, source}}, {{1, other}}, new_fill, false,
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

}  // namespace
}  // namespace kelp::commit::apply::motion
