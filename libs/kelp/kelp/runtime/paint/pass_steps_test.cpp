// The steps of the paint pass around the scene's frame: a leaving element that nobody can
// see leaves at once, and an element's cell holds where the paint drew it, also once a
// commit changed which elements publish.
#include "kelp/runtime/paint/pass_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/runtime/live/live_lanes.h"

namespace kelp::runtime::paint {
namespace {

// Rows of 50 points in a viewport 100 points tall: rows 0 and 1 show, the others lie
// below it. A removed row fades out over half a second.
int faded_out_row = -1;

el::El fading_rows_view(el::StateRef) {
  el::El vp = el::El::column().key("vp").size(320, 100).scroll(el::ScrollKind::Plain);
  for (int r = 0; r < 8; ++r) {
    if (r == faded_out_row) continue;
    kelp_motion::PresenceSpec fade{.exit_duration = 0.5f};
    fade.exit.opacity = 0;
    vp = std::move(vp).child(el::El().key("r" + std::to_string(r)).size(320, 50).background({1, 1, 1, 1}).presence(fade));
  }
  return el::El::column().key("app").child(std::move(vp));
}

bool listed(const testing::Window& w, std::string_view key) {
  return std::ranges::any_of(w.rt.nodes, [&](const commit::FlatNode& n) { return n.key == key; });
}

// A shown row that is removed plays its exit; once the viewport scrolls it out of view it
// leaves at the next frame, unless the window plays the exits nobody sees.
TEST(PaintPassSteps, ALeavingRowNobodySeesLeavesAtOnce) {
  struct Case {
    bool scrolled_away;
    bool play_unseen;
    bool still_listed;  // a few frames into its half-second exit
  };
  for (const Case c : {Case{true, false, false}, Case{true, true, true}, Case{false, false, true}}) {
    faded_out_row = -1;
    testing::Window w(fading_rows_view);
    w.road.play_unseen_exits(c.play_unseen);
    w.frame(0);
    w.frame(1.0 / 60);
    faded_out_row = 1;
    w.commit_next_frame();
    w.frame(1.0 / 60);
    ASSERT_TRUE(listed(w, "r1")) << "the shown row plays its exit";
    if (c.scrolled_away) w.driver.state.scroll_states.at(w.node("vp").id).y.offset = 200;
    for (int i = 0; i < 3; ++i) w.frame(1.0 / 60);
    EXPECT_EQ(listed(w, "r1"), c.still_listed) << "scrolled away: " << c.scrolled_away
                                               << ", unseen exits played: " << c.play_unseen;
  }
}

std::shared_ptr<runtime::live::Live<runtime::live::Lanes>> published_cell;
float published_top = 30;

el::El published_view(el::StateRef) {
  return el::El::column()
      .key("app")
      .child(el::El().key("gap").size(320, published_top))
      .child(el::El().key("box").size(80, 40).publish_rect(published_cell));
}

// An element that publishes its rectangle finds in its cell where each paint drew it;
// a paint that draws it elsewhere writes the new place, one that draws it where it
// was leaves the cell unchanged.
TEST(PaintPassSteps, AnElementsCellHoldsWhereThePaintDrewIt) {
  published_cell = std::make_shared<runtime::live::Live<runtime::live::Lanes>>(
      runtime::live::Lanes{}, runtime::live::SetMode::Value);
  published_top = 30;
  testing::Window w(published_view);
  w.frame(0);
  EXPECT_EQ(published_cell->read().first, (runtime::live::Lanes{0, 30, 80, 40}));
  const std::uint64_t written = published_cell->read().second;
  w.frame(1.0 / 60);
  EXPECT_EQ(published_cell->read().second, written) << "drawn where it was";
  published_top = 50;
  w.commit_next_frame();
  w.frame(1.0 / 60);
  // It moves to its new place: each frame on the way writes where it drew it.
  for (int i = 0; i < 5; ++i) {
    const float before = published_cell->read().first[1];
    w.frame(1.0 / 60);
    EXPECT_GT(published_cell->read().first[1], before) << "frame " << i;
  }
  w.frame(2);
  EXPECT_EQ(published_cell->read().first, (runtime::live::Lanes{0, 50, 80, 40}));
}

std::shared_ptr<runtime::live::Live<runtime::live::Lanes>> late_cell;
bool late_publishes = false;
bool with_header = false;

// A box that always publishes and one that publishes once asked to, below an
// optional header that moves both down by 20 points.
el::El late_view(el::StateRef) {
  el::El column = el::El::column().key("app");
  if (with_header) column = std::move(column).child(el::El().key("header").size(320, 20));
  el::El late = el::El().key("late").size(60, 10);
  if (late_publishes) late = std::move(late).publish_rect(late_cell);
  return std::move(column)
      .child(el::El().key("box").size(80, 40).publish_rect(published_cell))
      .child(std::move(late));
}

// Which elements publish is found again after each commit: one that starts
// publishing has its cell written by the next paint, and one that an element
// inserted before it moves has its new place written.
TEST(PaintPassSteps, ACommitThatChangesThePublishersIsSeenByTheNextPaint) {
  published_cell = std::make_shared<runtime::live::Live<runtime::live::Lanes>>(
      runtime::live::Lanes{}, runtime::live::SetMode::Value);
  late_cell = std::make_shared<runtime::live::Live<runtime::live::Lanes>>(
      runtime::live::Lanes{-1, -1, -1, -1}, runtime::live::SetMode::Value);
  late_publishes = false;
  with_header = false;
  testing::Window w(late_view);
  w.frame(0);
  EXPECT_EQ(published_cell->read().first, (runtime::live::Lanes{0, 0, 80, 40}));
  EXPECT_EQ(late_cell->read().first, (runtime::live::Lanes{-1, -1, -1, -1})) << "not published yet";
  late_publishes = true;
  w.commit_next_frame();
  w.frame(1.0 / 60);
  EXPECT_EQ(late_cell->read().first, (runtime::live::Lanes{0, 40, 60, 10}));
  with_header = true;
  w.commit_next_frame();
  w.frame(2);
  w.frame(4);
  EXPECT_EQ(published_cell->read().first, (runtime::live::Lanes{0, 20, 80, 40}));
  EXPECT_EQ(late_cell->read().first, (runtime::live::Lanes{0, 60, 60, 10}));
}

}  // namespace
}  // namespace kelp::runtime::paint
