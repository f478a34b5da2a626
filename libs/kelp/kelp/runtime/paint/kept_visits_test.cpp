// How a window's paint keeps its nodes' visits between commits: frames that follow one
// commit take the visits of still boxes back and draw what the commit's frame drew, and
// the frames after a commit that changed a box draw just what a window that showed the
// changed view from its start draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/paint/build/visit_memo.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::paint::kept_visits {
namespace {

using testing::Window;

// What the rows view shows; the test changes it between commits.
struct RowsLook {
  el::Color changed_fill{0.9f, 0.9f, 0.95f, 1};
  float changed_height = 24;
  float changed_radius = 4;
};
RowsLook look;

// Eight rows, each a bordered box holding a label; row 3 takes the changing look. The
// rows change without animation, so that a changed row comes to rest at once at what a
// window showing it from the start draws.
el::El rows_view(el::StateRef) {
  el::El list = el::El::column().key("list").gap(2);
  for (int r = 0; r < 8; ++r) {
    const bool changed = r == 3;
    list = std::move(list).child(el::El::group()
                                     .key("r" + std::to_string(r))
                                     .instant()
                                     .height(changed ? look.changed_height : 24)
                                     .padding_x(8)
                                     .background(changed ? look.changed_fill : el::Color{0.9f, 0.9f, 0.95f, 1})
                                     .border(1, {0.5f, 0.5f, 0.6f, 1})
                                     .radius(changed ? look.changed_radius : 4)
                                     .child(el::El::text("row " + std::to_string(r))));
  }
  return el::El::column().key("app").padding(10).child(std::move(list));
}

std::size_t taken_back(const Window& w) {
  return static_cast<std::size_t>(std::ranges::count(
      w.road.tables().visit_memo.fates, static_cast<std::uint8_t>(kelp::paint::build::VisitFate::taken_back)));
}

// Frames until every motion the commit started has settled.
void settle(Window& w) {
  for (int k = 0; k < 40; ++k) w.frame(0.05);
}

const std::vector<draw::Instance>& instances(const Window& w) { return w.road.tables().list.instances; }

TEST(KeptVisitsRoad, StillFramesTakeTheBoxesBackAndDrawTheSame) {
  look = {};
  Window w(rows_view);
  w.frame(0);
  settle(w);
  const std::vector<draw::Instance> settled = instances(w);
  w.frame(0.016);
  EXPECT_EQ(instances(w), settled);
  // The root, the list and the eight boxes; the labels draw text, which is painted afresh.
  EXPECT_EQ(taken_back(w), 11u);
}

TEST(KeptVisitsRoad, FramesAfterACommitDrawWhatAFreshWindowDraws) {
  struct Case {
    const char* what;
    std::function<void(RowsLook&)> change;
  };
  const std::vector<Case> cases{
      {"height", [](RowsLook& l) { l.changed_height = 40; }},
      {"corners", [](RowsLook& l) { l.changed_radius = 9; }},
  };
  for (const Case& c : cases) {
    look = {};
    Window kept(rows_view);
    kept.frame(0);
    settle(kept);
    const std::vector<draw::Instance> before = instances(kept);
    ASSERT_GT(taken_back(kept), 0u) << c.what;
    c.change(look);
    kept.commit_next_frame();
    kept.frame(0.016);
    settle(kept);
    Window fresh(rows_view);
    fresh.frame(0);
    settle(fresh);
    EXPECT_NE(instances(fresh), before) << c.what;  // the change is drawn
    EXPECT_EQ(instances(kept), instances(fresh)) << c.what;
    EXPECT_GT(taken_back(kept), 0u) << c.what;
  }
  look = {};
}

}  // namespace
}  // namespace kelp::runtime::paint::kept_visits
