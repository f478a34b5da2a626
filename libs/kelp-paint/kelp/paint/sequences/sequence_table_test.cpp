/*
 * Checks how loop specs are classed by step rate and by whether their value scales painting, and
 * how a table finds a node's loop by id and reads it. The second test puts one loop map behind two
 * tables that differ only in reduced motion. No node clocks are passed, so the expected time and
 * rate come from the fallback to the motion clock.
 */
#include "kelp/paint/sequences/sequence_table.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"

namespace kelp::paint::sequences {
namespace {

using kelp_motion::LoopSpec;
namespace curve = kelp_motion::curve;

TEST(SequenceTable, StepsAndValueCurvesOfTheLoopKinds) {
  constexpr kelp_motion::Keyframe keys[] = {{.time = 0, .a = 1}};
  // Four steps over the stepped sweep's period of 2 give 4 / 2 = 2 steps per second.
  const auto steps = kelp_motion::Easing::steps(4, kelp_motion::Easing::JumpEnd);
  struct Case {
    const char* what;
    LoopSpec spec;
    std::optional<float> rate;
    bool value;
  } cases[] = {
      {"stepped sweep", {.curve = curve::Sweep{.easing = steps}, .period = 2}, 2.0f, false},
      {"smooth sweep", {.curve = curve::Sweep{}, .period = 2}, std::nullopt, false},
      {"pulse", {.curve = curve::Pulse{}}, std::nullopt, true},
      {"wave", {.curve = curve::Wave{}}, std::nullopt, true},
      {"keyframe sequence", {.curve = curve::Sequence{.keyframes = keys}}, std::nullopt, true},
      {"spin", {.curve = curve::Spin{}}, std::nullopt, false},
      {"swing", {.curve = curve::Swing{}}, std::nullopt, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(step_rate(c.spec), c.rate) << c.what;
    EXPECT_EQ(drives_value(c.spec), c.value) << c.what;
  }
}

TEST(SequenceTable, ANodesLoopOnItsClock) {
  kelp_motion::Loops loops;
  const LoopSpec pulse{.curve = curve::Pulse{.from = 0.25f, .to = 1}, .period = 1};
  // The key is the node id: 7 matches `declared`, while 8 has no entry and so finds nothing.
  loops.emplace(7, kelp_motion::looping::Loop::create(pulse, 0));
  commit::FlatNode declared, other;
  declared.id = 7;
  el::visual_mut(declared.visual).loop = pulse;
  other.id = 8;
  // The two clock times differ, so a time taken from `running` instead of `motion` would fail the
  // check below.
  const SequenceClock clock{.running = 9, .motion = 4, .speed = 1};

  const SequenceTable table(&loops, nullptr, clock, false, true);
  EXPECT_FALSE(table.find(other));
  const auto s = table.find(declared);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->time, clock.motion);  // without node clocks: the motion clock
  EXPECT_EQ(s->rate, 1.0f);
  EXPECT_TRUE(s->declared);
  // Reduced motion shows the still pose, which the pulse scales what the node paints by.
  const SequenceTable still(&loops, nullptr, clock, true, true);
  // The pulse's still pose is its `from` value, 0.25, whatever the clock says.
  EXPECT_EQ(still.paint_factor(*still.find(declared)), std::get<curve::Pulse>(pulse.curve).from);
  EXPECT_TRUE(SequenceTable().empty());
}

}  // namespace
}  // namespace kelp::paint::sequences
