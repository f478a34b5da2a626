// The frame's scroll step first drops the pending requests held for a row that has
// folded away in a viewport following its end; the others stay pending.
#include <gtest/gtest.h>

#include "kelp/commit/apply/motion/scene_motion.h"
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::commit_driver {
namespace {

// vp (320 x 100, scrolls) > a stack that follows its rows > a (20 high) and b (300
// of filler, then t, 10 high): 230 points of scroll room.
el::El filter_view() {
  return el::El::column().key("app").child(
      el::El::column()
          .key("vp")
          .size(320, 100)
          .scroll(el::ScrollKind::Plain)
          .child(el::El::column()
                     .key("stack")
                     .follow(el::FollowSpec{})
                     .child(el::El().key("a").size(320, 20))
                     .child(el::El::column()
                                .key("b")
                                .child(el::El().key("fill").size(320, 300))
                                .child(el::El().key("t").size(320, 10)))));
}

TEST(FoldHoldFrame, RequestsHeldForAFoldedRowAreDroppedByTheFramesScrollStep) {
  struct Case {
    const char* name;
    bool follows_end;
    float fold;  // of b's follower, shown 40 over a target of 10
    bool dropped;
  };
  const std::vector<Case> cases{
      {"folded, in a viewport following its end", true, 1.0f, true},
      {"folded, in a viewport that does not follow its end", false, 1.0f, false},
      {"still folding", true, 0.5f, false},
  };
  for (const Case& c : cases) {
    runtime::paint::testing::Window w([](el::StateRef) { return filter_view(); });
    w.frame(0.25);
    w.rt.services.scroll->step(w.rt, 0.0f);  // limits refreshed
    commit::ScrollState& vp = w.driver.state.scroll_states.at(w.node("vp").id);
    ASSERT_EQ(vp.y.max, 230.0) << c.name;
    vp.y.offset = 230;
    vp.pinned = c.follows_end;
    auto& motion = dynamic_cast<commit::apply::motion::SceneMotion&>(w.driver.motion());
    runtime::scroll::ScrollFollower& f = motion.row_followers()[w.node("b").id];
    f.fold_factor = c.fold;
    f.value = 40;
    f.target = 10;
    runtime::scroll_requests::PendingScroll& pending = w.driver.state.pending_scroll;
    pending.held_targets[w.node("b").id] = w.node("t").key_path;
    // Keeps t at the viewport's top.
    pending.requests.push_back({.target = w.node("t").key_path, .container = w.node("vp").key_path});
    runtime::Tx tx;
    w.rt.services.scroll->frame_requests(w.rt, tx, false);
    EXPECT_EQ(pending.requests.empty(), c.dropped) << c.name;
    EXPECT_EQ(w.offset("vp"), 230.0) << c.name;
  }
}

}  // namespace
}  // namespace kelp::runtime::commit_driver
