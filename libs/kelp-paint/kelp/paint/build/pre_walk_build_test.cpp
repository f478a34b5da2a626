// What the steps before the walk leave reaches the built list: a translucent member of
// a group that fades apart is drawn as one layer, growing rows are painted at their
// animated extents, and a visible stepping loop asks for a frame at its next step.
#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/visual.h"
#include "kelp/paint/build/build.h"
#include "kelp/paint/build/testing/laid_out.h"

namespace kelp::paint::build {
namespace {

using commit::FlatNode;

struct View {
  commit::FlatList nodes;
  kelp_motion::Scene scene;

  FlatNode& add(commit::NodeId id, std::optional<std::uint32_t> parent, commit::Rect rect) {
    FlatNode& n = testing::add_laid_out(nodes, scene, id, parent, rect);
    paint_mut(n).background = {1, 1, 1, 1};
    return n;
  }
  el::Decoration& decoration(std::size_t i) {
    auto& d = paint_mut(nodes[i]).decoration;
    if (!d) d = el::Rc<el::Decoration>::make({});
    return d.make_mut();
  }
  PaintTables build_with(const EffectInputs& ex) {
    scene.rebuild_order();
    scene.resolve();
    PaintTables t;
    build({.nodes = nodes, .scene = &scene, .scale = 1, .viewport = {200, 100}, .effects = &ex}, t);
    return t;
  }
};

std::vector<int> pre_walk_kinds(const PaintTables& t) {
  std::vector<int> out;
  for (const auto& i : t.list.instances) out.push_back(draw::kind_of(i));
  return out;
}

TEST(PreWalkBuild, TranslucentMemberOfAFadingGroupIsDrawnAsOneLayer) {
  struct Case {
    const char* what;
    bool group_fade;
    bool option;
    std::vector<int> kinds;
    float child_alpha;  // of the child's fill
  } cases[] = {
      // The layer applies the half opacity; the fill inside it is drawn opaque.
      {"marked", true, true, {0, 8, 0, 9}, 1.0f},
      {"the parent does not fade as groups", false, true, {0, 0}, 0.5f},
      {"the option is off", true, false, {0, 0}, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    View v;
    v.add(1, std::nullopt, {0, 0, 200, 100});
    if (c.group_fade) v.decoration(0).group_fade = true;
    testing::set_element_opacity(v.add(2, 0, {10, 10, 60, 40}), v.scene, 0.5f);
    EffectInputs ex;
    ex.group_translucency = c.option;
    const PaintTables t = v.build_with(ex);
    ASSERT_EQ(pre_walk_kinds(t), c.kinds);
    const auto fills = std::ranges::count_if(t.list.instances, [&](const draw::Instance& in) {
      return draw::kind_of(in) == 0 && in.fill.w == c.child_alpha && in.rect.x == 10;
    });
    EXPECT_EQ(fills, 1);
  }
}

TEST(PreWalkBuild, GrowingRowsArePaintedAtTheirAnimatedExtents) {
  View v;
  v.add(1, std::nullopt, {0, 0, 100, 100});
  el::visual_mut(v.nodes[0].visual).growth = el::GrowthSpec{};
  v.add(2, 0, {0, 0, 100, 30});
  v.add(3, 0, {0, 34, 100, 64});
  const commit::IdIndex index{{1, 0}, {2, 1}, {3, 2}};
  // The first row shrinks towards nothing, the second grows: each is drawn at its
  // animated height, the second right below the first plus the gap.
  const std::unordered_map<commit::NodeId, GrowthTrack> tracks{{2, {.value = 10, .target = 0}},
                                                               {3, {.value = 20, .target = 30}}};
  const GrowthList list{.node = 1, .rows = {2, 3}, .row_starts = {{2, 0}, {3, 34}}, .gap = 4};
  const GrowthWorld world{.lists = {&list, 1}, .tracks = &tracks, .index_of = &index};
  EffectInputs ex;
  ex.growth = &world;
  const PaintTables t = v.build_with(ex);
  ASSERT_EQ(t.list.instances.size(), 3u);
  // The list itself ends where its last row ends now.
  EXPECT_EQ(t.list.instances[0].rect, (draw::Vec4{0, 0, 100, 34}));
  EXPECT_EQ(t.list.instances[1].rect, (draw::Vec4{0, 0, 100, 10}));
  EXPECT_EQ(t.list.instances[2].rect, (draw::Vec4{0, 14, 100, 20}));
  EXPECT_EQ(t.drawn_rect[2].y, 14);
}

TEST(PreWalkBuild, AVisibleSteppingLoopWakesTheFrameAtItsNextStep) {
  // Ten steps a second.
  const kelp_motion::LoopSpec spec{
      .curve = kelp_motion::curve::Sweep{.easing = kelp_motion::Easing::steps(10, kelp_motion::Easing::JumpEnd)},
      .period = 1};
  const sequences::SequenceClock clock{.running = 5, .motion = 3, .speed = 1};
  struct Case {
    const char* what;
    commit::Rect rect;
    bool reduced;
    bool wakes;
  } cases[] = {
      {"on screen", {10, 10, 60, 40}, false, true},
      {"below the window", {10, 110, 60, 140}, false, false},
      {"reduced motion", {10, 10, 60, 40}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    View v;
    v.add(1, std::nullopt, {0, 0, 200, 100});
    el::visual_mut(v.add(2, 0, c.rect).visual).loop = spec;
    kelp_motion::Loops loops;
    loops.emplace(2, kelp_motion::looping::Loop::create(spec, 0)).first->second.intensity().spring_to(1, 0.18f, 0, 0);
    const sequences::SequenceTable table(&loops, nullptr, clock, c.reduced, true);
    EffectInputs ex;
    ex.sequences = &table;
    const PaintTables t = v.build_with(ex);
    const sequences::SequenceWakes& w = t.effects.wakes;
    EXPECT_FALSE(w.running);
    ASSERT_EQ(w.next.has_value(), c.wakes);
    if (c.wakes) {
      EXPECT_NEAR(w.next->running, clock.running + 0.1, 1e-6);
      EXPECT_NEAR(w.next->motion, clock.motion + 0.1, 1e-6);
      EXPECT_EQ(w.min_step, 0.1f);
    }
  }
}

}  // namespace
}  // namespace kelp::paint::build
