// PendingRowsFixture that enter a virtual list are settled by the first frame painted after them:
// a row the frame left out of sight (clipped by the list's viewport) is entered at
// once, so that it does not play its entry later when scrolled to; a row in sight keeps
// its entry running; either way the stack's pending rows are taken.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::paint {
namespace {

struct PendingRowsFixture {
  std::vector<std::string> keys;
  bool commit = false;
};

// vp (100 tall, scrolls) > list (virtual, rows 20 tall that fade in over 0.4 s).
el::El list_of(const PendingRowsFixture& rows) {
  el::El list = el::El::column().key("list").virtualize(20).growth({});
  for (const std::string& k : rows.keys) {
    el::El row = el::El().key(k).size(320, 20).presence({.enter_duration = 0.4f, .enter = {.opacity = 0}});
    list = std::move(list).child(std::move(row));
  }
  el::El vp = el::El::column().key("vp").size(320, 100).scroll(el::ScrollKind::Plain).child(std::move(list));
  return el::El::column().key("app").child(std::move(vp));
}

TEST(PendingRows, AnEnteringRowOutOfSightIsEnteredAtOnce) {
  PendingRowsFixture rows;
  for (int i = 0; i < 12; ++i) rows.keys.push_back("r" + std::to_string(i));
  testing::Window w([&rows](el::StateRef) { return list_of(rows); });
  w.rt.tick = [&rows](el::StateRef, runtime::Tx& tx, double) {
    if (std::exchange(rows.commit, false)) tx.request_commit();
    return false;
  };
  const auto entering = [&w] { return w.rt.virtual_stacks.at(w.node("list").key_path).list.entering_keys; };
  w.frame(0.5);
  EXPECT_TRUE(entering().empty()) << "the first rows were taken by the first frame";

  // One row in sight (second), one below the viewport's clip but inside the rows built.
  rows.keys.insert(rows.keys.begin() + 8, "below");
  rows.keys.insert(rows.keys.begin() + 1, "seen");
  rows.commit = true;
  w.frame(1.0 / 60);
  ASSERT_EQ(w.node("seen").key_path, w.node("list").key_path + "/seen");
  const auto& drawn = w.road.tables().drawn_rect;
  EXPECT_LT(drawn[w.index("seen")].y, 100.0f);
  EXPECT_GT(drawn[w.index("below")].y, 100.0f);
  const kelp_motion::Scene& scene = *w.rt.motion;
  EXPECT_EQ(scene.presence_state(w.node("below").id).first, kelp_motion::Present);
  EXPECT_EQ(scene.presence_state(w.node("seen").id).first, kelp_motion::Entering);
  EXPECT_TRUE(entering().empty());
}

}  // namespace
}  // namespace kelp::runtime::paint
