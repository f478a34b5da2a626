// Looping motions kept by the apply: start after their delay, continue
// across commits, fade out when no longer declared, and leave with their node.
#include "kelp/commit/apply/motion/loops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "kelp/commit/apply/node_holdings.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"
#include "kelp_motion/spring.h"

namespace kelp::commit::apply::motion {
namespace {

using kelp_motion::LoopSpec;
using kelp_motion::looping::Loop;

constexpr NodeId kNode = 7;

// Given nullopt, no visual record is asked for, so the node declares no loop.
FlatList with_loop(std::optional<LoopSpec> spec) {
  FlatList list(1);
  list[0].id = kNode;
  if (spec) visual_mut(list[0]).loop = spec;
  return list;
}

float blend(Loop& loop, double t) { return loop.intensity().value_at(t); }
// The 0.18 repeats kBlend of loops.cpp, so the two must change together; t counts from the commit
// that set the goal, while blend takes the frame time.
float spring(float from, float to, double t) {
  return kelp_motion::spring::solve(0.18f, 0.0f, from, 0.0f, to, static_cast<float>(t)).value;
}

struct Loops : ::testing::Test {
  kelp_motion::Scene scene;
  kelp_motion::Loops loops;
  // Each commit first drops the loops whose id has no slot in the scene, so the node must be there
  // for a loop to last into the next commit.
  void SetUp() override { scene.insert(kNode, {}, false, 0); }
};

TEST_F(Loops, ANewLoopStartsAfterItsDelayAndFadesIn) {
  loops_on_commit(loops, scene, with_loop(LoopSpec{.period = 2.0, .delay = 0.5}), 10.0);
  Loop& loop = loops.at(kNode);
  EXPECT_DOUBLE_EQ(loop.start(), 10.5);
  // The delay holds back the start but not the fade: all three samples fall before 10.5.
  for (const double dt : {0.05, 0.09, 0.3}) EXPECT_NEAR(blend(loop, 10.0 + dt), spring(0, 1, dt), 1e-5) << dt;
}

TEST_F(Loops, AnUnchangedLoopRunsOnAndAChangedOneKeepsItsPhase) {
  const LoopSpec spec{.period = 2.0};
  loops_on_commit(loops, scene, with_loop(spec), 10.0);
  loops_on_commit(loops, scene, with_loop(spec), 10.5);
  EXPECT_DOUBLE_EQ(loops.at(kNode).start(), 10.0);
  EXPECT_DOUBLE_EQ(loops.at(kNode).phase(), 0.0);
  // Half a second into a 2 s loop is a quarter of the way round.
  loops_on_commit(loops, scene, with_loop(LoopSpec{.period = 4.0}), 10.5);
  // The quarter turn made at the old period is kept as the phase; counted from 10.0 at the new
  // period, the progress would be 0.5 / 4 = 0.125.
  EXPECT_DOUBLE_EQ(loops.at(kNode).phase(), 0.25);
  EXPECT_NEAR(loops.at(kNode).progress(10.5), 0.25, 1e-12);
}

TEST_F(Loops, ALoopNoLongerDeclaredFadesOutAndLeavesWithItsNode) {
  loops_on_commit(loops, scene, with_loop(LoopSpec{.period = 1.0}), 0.0);
  loops_on_commit(loops, scene, with_loop(std::nullopt), 5.0);
  // By 5.0 the fade in has long settled at 1, so the fade out is compared with a spring from 1.
  for (const double dt : {0.05, 0.09}) EXPECT_NEAR(blend(loops.at(kNode), 5.0 + dt), spring(1, 0, dt), 1e-5) << dt;
  // The list below still holds the node: leaving the scene is enough to drop its loop at once,
  // without a fade.
  scene.remove_id(kNode);
  loops_on_commit(loops, scene, with_loop(std::nullopt), 6.0);
  EXPECT_TRUE(loops.empty());
}

// Looking for a declared loop only at the nodes the holdings mark with a visual
// record starts the loops the look at every node starts.
TEST_F(Loops, TheLookAtNodesWithAVisualRecordStartsAsTheLookAtEveryNode) {
  FlatList nodes(4);
  for (std::uint32_t i = 0; i < nodes.size(); ++i) nodes[i].id = 20 + i;
  visual_mut(nodes[1]).image_aspect = 2.0f;  // a record without a loop
  visual_mut(nodes[3]).loop = LoopSpec{.period = 1.0};
  for (const FlatNode& n : nodes) scene.insert(n.id, {}, false, 0);
  const auto started = [](kelp_motion::Loops& l) {
    std::vector<std::pair<NodeId, double>> out;
    // Sorted so that the comparison does not depend on the order in which the container is walked.
    for (auto& [id, loop] : l) out.emplace_back(id, loop.start());
    std::ranges::sort(out);
    return out;
  };
  kelp_motion::Loops slow;
  loops_on_commit(slow, scene, nodes, 3.0);
  // Two empty results would compare equal and prove nothing.
  ASSERT_FALSE(slow.empty());
  // With 2 noted, the looping node at index 3 lies beyond the holdings, and it must still be
  // found.
  for (const std::size_t noted : {nodes.size(), std::size_t{2}, std::size_t{0}}) {
    std::vector<std::uint8_t> holdings;
    note_holdings(std::span<const FlatNode>(nodes).first(noted), holdings);
    // Empty for each round: once a loop is kept, the commit goes over the nodes without consulting
    // the holdings.
    kelp_motion::Loops fast;
    loops_on_commit(fast, scene, nodes, 3.0, nullptr, holdings);
    EXPECT_EQ(started(fast), started(slow)) << noted << " noted";
  }
}

TEST_F(Loops, ALoopOfNoLengthOrANegativeDelayStopsTheProgram) {
  EXPECT_DEATH(loops_on_commit(loops, scene, with_loop(LoopSpec{.period = 0.0}), 0.0),
               "assertion failed: spec.period.is_finite\\(\\) && spec.period > 0.0");
  // A death test runs its statement in a child process, so `loops` is still empty here and this
  // spec too reaches Loop::create.
  EXPECT_DEATH(loops_on_commit(loops, scene, with_loop(LoopSpec{.period = 1.0, .delay = -0.1}), 0.0),
               "assertion failed: spec.delay.is_finite\\(\\) && spec.delay >= 0.0");
}

}  // namespace
}  // namespace kelp::commit::apply::motion
