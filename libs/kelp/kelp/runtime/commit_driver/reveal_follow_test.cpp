// A reveal that lands at the end of a container sticking to its end keeps that
// container following its end while the reveal is pending: a row that arrives at the
// end while the reveal's spring still runs is built by the next commit, however far
// below the spring's place, becomes the reveal's target, and the container comes to
// rest on it. Through runtime frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/commit_driver/services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/testing/handler_frames.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime::commit_driver {
namespace {

using el::El;

struct FollowFeed {
  std::uint64_t rows = 200;
};

// app > viewport "vp" (100 high, sticks to its end) > a following list of rows 20 high.
El follow_view(const FollowFeed& f) {
  El list = El::column()
                .key("list")
                .virtual_rows([](const FollowFeed&, std::uint64_t i) { return "r" + std::to_string(i); },
                              [](const FollowFeed&, std::uint64_t) { return El::column().height(20).width(200); }, f.rows,
                              20)
                .growth({})
                .follow(el::FollowSpec{});
  return El::column().key("app").child(
      El::column().key("vp").scroll(el::ScrollKind::StickToEnd).height(100).child(std::move(list)));
}

struct FollowWindow : runtime::testing::HandlerFrames {
  FollowWindow() {
    step = 1.0 / 60;
    start([](el::StateRef s) { return follow_view(s.as<FollowFeed>()); }, runtime::app_state(FollowFeed{}));
  }
  const commit::FlatNode* node(std::string_view key) const {
    for (const commit::FlatNode& n : rt->nodes)
      if (n.key == key) return &n;
    return nullptr;
  }
  const commit::ScrollState& scroll() const { return driver->state.scroll_states.at(node("vp")->id); }
  const std::vector<runtime::scroll_requests::RevealRecord>& reveals() const {
    return driver->state.pending_scroll.reveals;
  }
};

TEST(RevealFollow, RowsArrivingUnderAPendingEndRevealBecomeItsTarget) {
  FollowWindow w;
  w.frame([](runtime::Tx& tx) { tx.page("vp", -1000); });
  ASSERT_EQ(w.scroll().y.offset, 0.0);
  w.frame([](runtime::Tx& tx) { tx.reveal_with({.key = "r199", .animate = true}); });
  ASSERT_EQ(w.reveals().size(), 1u);
  ASSERT_TRUE(w.reveals()[0].bottom_pin);
  ASSERT_LT(w.scroll().y.offset, w.scroll().y.max - 100);  // its spring has a way to go
  // Ten rows, more than the viewport holds, arrive at the end while the reveal's
  // spring runs: the container follows its end, so the commit builds the last of them.
  w.rt->state->ref().as<FollowFeed>().rows = 210;
  w.rt->needs_commit = true;
  w.frame();
  ASSERT_NE(w.node("r209"), nullptr);
  ASSERT_EQ(w.reveals().size(), 1u);
  EXPECT_EQ(w.reveals()[0].key, w.node("r209")->key_path);
  for (int k = 0; k < 120; ++k) w.frame();
  // At rest on the new end: the arrived row's bottom meets the viewport's bottom.
  const commit::FlatNode& vp = *w.node("vp");
  EXPECT_NEAR(w.node("r209")->rect.y1 - static_cast<float>(w.scroll().y.offset), vp.rect.y1, 0.5f);
  EXPECT_TRUE(w.scroll().pinned);
}

}  // namespace
}  // namespace kelp::runtime::commit_driver
