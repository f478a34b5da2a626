#include "kelp/paint/build/scale_mode.h"

#include <gtest/gtest.h>

namespace kelp::paint::build {
namespace {

TEST(ScaleMode, ARecentChangeSettlesForATenthOfASecond) {
  struct Frame {
    double time;
    float scale;
    bool settle_off;
    ScaleMotion mode;
    bool settling;
    bool remembered;
  };
  constexpr ScaleMotion still = ScaleMotion::still, changing = ScaleMotion::changing;
  // Frames of one node, in order: unscaled without an entry, the first scaled frame
  // only records, a change stamps its time, and the switch keeps changes from counting.
  const Frame frames[] = {
      {0.0, 1.0f, false, still, false, false},    {0.1, 1.2f, false, still, false, true},
      {0.2, 1.3f, false, changing, true, true},   {0.29, 1.3f, false, changing, true, true},
      {0.31, 1.3f, false, still, false, true},    {0.4, 1.5f, true, still, false, true},
      {0.45, 1.0f, false, changing, true, true},
  };
  ScaleMemory memory;
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.time);
    bool settling = false;
    const ScaleMode m =
        scale_mode_of(memory, {.node = 7, .tracked_scale = f.scale, .frame_time = f.time, .settle_off = f.settle_off},
                      settling);
    EXPECT_EQ(m.mode, f.mode);
    EXPECT_EQ(settling, f.settling);
    EXPECT_EQ(memory.contains(7), f.remembered);
  }
}

TEST(ScaleMode, RunningScaleTrackOrInheritedMode) {
  ScaleMemory memory;
  bool settling = false;
  EXPECT_EQ(scale_mode_of(memory, {.node = 1, .animating = true}, settling).mode, ScaleMotion::changing);
  EXPECT_EQ(scale_mode_of(memory, {.node = 1, .inherited = ScaleMotion::moving}, settling).mode, ScaleMotion::moving);
  EXPECT_FALSE(settling);
  EXPECT_TRUE(memory.empty());
}

}  // namespace
}  // namespace kelp::paint::build
