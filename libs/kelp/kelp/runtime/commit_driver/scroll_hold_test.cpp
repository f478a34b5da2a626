// A handler's request to keep an element in place reaches the apply of the commit
// that follows it: a row of a following stack that shrinks around that element holds
// what the last paint showed of it, in a real window that commits and paints.
#include <gtest/gtest.h>

#include <algorithm>

#include "kelp/el/el.h"
#include "kelp/runtime/commit_driver/scroll.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::commit_driver {
namespace {

// vp (320 x 100, scrolls) > a stack that follows its rows > a (20 high) and b (`fill`
// and then t, 10 high); both rows move with their own spring.
struct HeldRows {
  float fill = 30;
};

el::El hold_view(const HeldRows& rows) {
  return el::El::column().key("app").child(
      el::El::column()
          .key("vp")
          .size(320, 100)
          .scroll(el::ScrollKind::Plain)
          .child(el::El::column()
                     .key("stack")
                     .follow(el::FollowSpec{})
                     .child(el::El().key("a").size(320, 20).spring(0.3f, 0))
                     .child(el::El::column()
                                .key("b")
                                .spring(0.3f, 0)
                                .child(el::El().key("fill").size(320, rows.fill))
                                .child(el::El().key("t").size(320, 10)))));
}

TEST(DriverScrollHold, AHandlersRequestIsSeenByTheApplyOfTheCommitAfterIt) {
  struct Case {
    const char* name;
    bool request;  // the handler asks to keep t in place
    float fill;    // b's filler after the handler
    bool held;
  };
  const std::vector<Case> cases{
      {"b shrinks around the requested element", true, 0, true},
      {"b shrinks without a request", false, 0, false},
      {"b grows around the requested element", true, 60, false},
  };
  for (const Case& c : cases) {
    HeldRows rows;
    runtime::paint::testing::Window w([&rows](el::StateRef) { return hold_view(rows); });
    w.frame(0.25);
    ASSERT_TRUE(w.driver.state.last_paint.valid) << c.name;
    w.rt.tick = [&](el::StateRef, runtime::Tx& tx, double) {
      if (rows.fill == c.fill) return false;
      rows.fill = c.fill;
      if (c.request) tx.keep_in_place.push_back("t");
      tx.request_commit();
      return false;
    };
    w.frame(0.25);
    ASSERT_EQ(w.node("b").rect.y1 - w.node("b").rect.y0, c.fill + 10) << c.name;
    const auto& held = w.driver.state.pending_scroll.held_targets;
    EXPECT_EQ(held.contains(w.node("b").id), c.held) << c.name;
    if (c.held) {
      EXPECT_EQ(held.at(w.node("b").id), w.node("t").key_path) << c.name;
    }
    // The request stays pending after the frame: it keeps t in place until a scroll
    // clears it.
    const auto& requests = w.driver.state.pending_scroll.requests;
    EXPECT_EQ(std::ranges::count(requests, w.node("t").key_path, &runtime::scroll_requests::ScrollRequest::target),
              c.request ? 1 : 0)
        << c.name;
  }
}

}  // namespace
}  // namespace kelp::runtime::commit_driver
