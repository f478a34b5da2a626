/*
 * Checks which size and scale changes make host_resize ask for a layout and call its two hooks,
 * and when a content-height override is given up. Every case starts from the same view of 400 by
 * 300 at scale 2, with hooks that count their calls.
 */
#include "kelp/paint/pass/host_resize.h"

#include <gtest/gtest.h>

namespace kelp::paint::pass {
namespace {

struct Counts {
  int flights_dropped = 0;
  int resampled = 0;
};

// The hooks hold `counts` by reference, so it must outlive the returned view.
HostView view(Counts& counts) {
  HostView v{.width = 400, .height = 300, .scale = 2, .scene_scale = 2};
  v.drop_text_flights = [&counts] { ++counts.flights_dropped; };
  v.resample_scene = [&counts] { ++counts.resampled; };
  return v;
}

TEST(HostResize, SizeAndScaleChanges) {
  struct Case {
    float width, height, scale;
    bool changed;
    int flights_dropped, resampled;
    float scene_scale;
  };
  const Case cases[] = {
      {400, 300, 2, false, 0, 0, 2},  // identical: nothing
      {500, 300, 2, true, 0, 0, 2},   // size alone keeps the flights
      {400, 300, 1, true, 1, 1, 1},
      {400, 300, 0.5f, true, 1, 1, 1},  // a scale below 1 leaves the scene at 1
  };
  for (const auto& c : cases) {
    Counts counts;
    HostView v = view(counts);
    // Set beforehand so that the test can see a change clear it and an unchanged size leave it
    // alone.
    v.relayout_companion = true;
    const Resized r = host_resize(v, c.width, c.height, c.scale);
    EXPECT_EQ(r.changed, c.changed);
    EXPECT_EQ(v.relayout, c.changed);
    EXPECT_EQ(v.relayout_companion, !c.changed);
    EXPECT_EQ(counts.flights_dropped, c.flights_dropped);
    EXPECT_EQ(counts.resampled, c.resampled);
    EXPECT_EQ(v.scene_scale, c.scene_scale);
    if (c.changed) {
      EXPECT_EQ(r.scale, c.scale);
    }
  }
}

TEST(HostResize, ContentHeightOverrideGivesWayBeyondHalfAPoint) {
  // Against an override of 300, 300.5 differs by exactly the limit and keeps it, while 300.6 goes
  // beyond and drops it.
  for (const auto& [height, kept] : {std::pair{300.5f, true}, std::pair{300.6f, false}}) {
    Counts counts;
    HostView v = view(counts);
    v.content_height = true;
    v.content_height_enabled = true;
    v.height_override = 300;
    const Resized r = host_resize(v, 400, height, 2);
    EXPECT_EQ(v.height_override.has_value(), kept);
    EXPECT_EQ(v.relayout, !kept);
    EXPECT_FALSE(r.changed);  // width and scale held: only the size is stored
    EXPECT_EQ(v.height, height);
    EXPECT_EQ(r.height, height);
  }
}

}  // namespace
}  // namespace kelp::paint::pass
