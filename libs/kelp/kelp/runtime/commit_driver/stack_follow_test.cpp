// A scroll container over a stack that follows its rows, in a window that commits and
// paints: the container's range is the stack's animated extent, so rows that arrive
// widen it as they grow in; rows that leave below a container scrolled away from its
// end carry it back to the stack's new bottom on the settle spring, ahead of the
// shrinking range, unless a pending request holds it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::commit_driver {
namespace {

using el::El;

// app > viewport "vp" (100 high) > a following stack of `rows` rows 20 high, drawn
// growing in and folding away.
El stack_view(int rows, el::ScrollKind kind) {
  El stack = El::column().key("stack").follow(el::FollowSpec{}).growth({});
  for (int i = 0; i < rows; ++i) stack = std::move(stack).child(El().key("r" + std::to_string(i)).size(200, 20));
  return El::column().key("app").child(El::column().key("vp").scroll(kind).size(200, 100).child(std::move(stack)));
}

struct StackWindow {
  std::shared_ptr<int> rows = std::make_shared<int>(20);
  runtime::paint::testing::Window w;
  explicit StackWindow(el::ScrollKind kind)
      : w([rows = rows, kind](el::StateRef) { return stack_view(*rows, kind); }) {
    for (int k = 0; k < 5; ++k) w.frame(1.0 / 60);
  }
  commit::ScrollState& scroll() { return w.driver.state.scroll_states.at(w.node("vp").id); }
  // How far the stack's laid-out end reaches past the viewport's bottom.
  double laid_out_room() const { return w.node("stack").rect.y1 - w.node("vp").rect.y1; }
};

TEST(StackFollow, RowsArrivingWidenTheRangeAsTheyGrowIn) {
  StackWindow s(el::ScrollKind::Plain);
  ASSERT_EQ(s.scroll().y.max, 300.0);
  *s.rows = 25;
  s.w.commit_next_frame();
  s.w.frame(1.0 / 60);
  ASSERT_EQ(s.laid_out_room(), 400.0);
  s.w.frame(1.0 / 60);
  // The five rows have only begun to grow in: the range has not reached their end.
  EXPECT_GT(s.scroll().y.max, 300.0);
  EXPECT_LT(s.scroll().y.max, 400.0);
  for (int k = 0; k < 120; ++k) s.w.frame(1.0 / 60);
  EXPECT_EQ(s.scroll().y.max, 400.0);
}

TEST(StackFollow, RowsLeavingBelowAContainerAwayFromItsEndCarryItBackToTheStacksBottom) {
  struct Case {
    const char* name;
    bool keep;     // a handler keeps r5 in place in the frame the rows leave
    bool settles;  // the settle spring carries the container ahead of the range
  };
  const std::vector<Case> cases{
      {"the stack's bottom draws the container back", false, true},
      {"a pending request holds it: the shrinking range alone brings it down", true, false},
  };
  for (const Case& c : cases) {
    StackWindow s(el::ScrollKind::StickToEnd);
    // Away from the end, at 150 of 300.
    s.w.rt.tick = [](el::StateRef, runtime::Tx& tx, double) {
      tx.page("vp", -1);
      return false;
    };
    s.w.frame(1.0 / 60);
    s.w.rt.tick = nullptr;
    s.scroll().y.offset = 150;
    s.w.frame(1.0 / 60);
    ASSERT_FALSE(s.scroll().pinned) << c.name;
    // Eight rows leave: the stack's laid-out bottom meets the viewport's at 140, while
    // the rows in view fold away first.
    *s.rows = 12;
    s.w.rt.tick = [&c](el::StateRef, runtime::Tx& tx, double) {
      if (c.keep) tx.keep_in_place.push_back("r5");
      tx.request_commit();
      return false;
    };
    s.w.frame(1.0 / 60);
    s.w.rt.tick = nullptr;
    ASSERT_EQ(s.laid_out_room(), 140.0) << c.name;
    // Leading: well below 150 while the range still reaches past 155.
    bool settled = false, ahead = false;
    for (int k = 0; k < 240; ++k) {
      settled = settled || s.scroll().collapse_settle;
      ahead = ahead || (s.scroll().y.max > 155 && s.scroll().y.offset < 146);
      s.w.frame(1.0 / 60);
    }
    EXPECT_EQ(settled, c.settles) << c.name;
    EXPECT_EQ(ahead, c.settles) << c.name;
    EXPECT_FALSE(s.scroll().collapse_settle) << c.name;
    EXPECT_FALSE(s.scroll().following) << c.name << ": the stack came to rest";
    EXPECT_EQ(s.scroll().y.max, 140.0) << c.name;
    EXPECT_NEAR(s.scroll().y.offset, 140.0, 0.1) << c.name;
  }
}

}  // namespace
}  // namespace kelp::runtime::commit_driver
