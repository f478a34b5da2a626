// A list that follows its rows and grows them: a row added to it grows in from nothing
// over its frames, painted at the height its follower has reached, and the rows below
// it slide down with it instead of jumping to their new places.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "kelp/commit/apply/motion/scene_motion.h"
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::paint {
namespace {

struct Rows {
  bool added = false;
  bool commit = false;
};

// list (follows, grows) > top (40) [, fresh (50)], bottom (30).
el::El list_of(const Rows& rows) {
  el::El list = el::El::column().key("list").follow({}).growth({});
  list = std::move(list).child(el::El().key("top").size(320, 40));
  if (rows.added) list = std::move(list).child(el::El().key("fresh").size(320, 50));
  return el::El::column().key("app").child(std::move(list).child(el::El().key("bottom").size(320, 30)));
}

TEST(FollowingList, AnAddedRowGrowsInAtTheHeightItsFollowerReached) {
  Rows rows;
  testing::Window w([&rows](el::StateRef) { return list_of(rows); });
  w.rt.tick = [&rows](el::StateRef, runtime::Tx& tx, double) {
    if (std::exchange(rows.commit, false)) tx.request_commit();
    return false;
  };
  w.frame(0.25);
  const auto& drawn = w.road.tables().drawn_rect;
  EXPECT_EQ(drawn[w.index("bottom")].y, 40.0f);

  rows.added = rows.commit = true;
  w.frame(1.0 / 60);
  const commit::NodeId fresh = w.node("fresh").id;
  float last = -1;
  int frames = 0;
  for (; frames < 120; ++frames) {
    const kelp::paint::build::GrowthTrack* track = w.road.feed().growth().track(fresh);
    ASSERT_NE(track, nullptr) << frames;
    const float shown = track->value;
    const kelp::paint::build::DrawnRect& row = drawn[w.index("fresh")];
    const kelp::paint::build::DrawnRect& below = drawn[w.index("bottom")];
    // Drawn rectangles lie on whole device pixels (scale 1): each edge within one of the shown place.
    EXPECT_NEAR(row.h, shown, 1.0) << frames;
    EXPECT_NEAR(below.y, 40.0f + shown, 1.0) << "the row below slides with it, frame " << frames;
    EXPECT_GE(shown, last) << frames;
    EXPECT_LE(shown, 50.0f) << frames;
    if (frames == 1) {
      EXPECT_GT(shown, 0.0f) << "the follower steps between frames";
    }
    last = shown;
    if (shown == 50.0f) break;
    w.frame(1.0 / 60);
  }
  EXPECT_GT(frames, 6) << "it grows over a tenth of a second at least";
  EXPECT_LT(frames, 120) << "and reaches its height";
  EXPECT_EQ(drawn[w.index("fresh")].h, 50.0f);
  EXPECT_EQ(drawn[w.index("bottom")].y, 90.0f);
}

}  // namespace
}  // namespace kelp::runtime::paint
