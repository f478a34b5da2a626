// Hover over a list whose rows grow through their followers, in the runtime's own
// frames: while the rows slide under a pointer that stays still, hover holds the row it
// was on until they come to rest; a pointer that moves while they still slide lifts the
// hold at once, and hover follows the row that has arrived under it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/pointer/pointer.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::input {
namespace {

using runtime::paint::testing::NoState;
using runtime::paint::testing::Window;

struct Rows {
  float middle = 10;  // the middle row's height
  bool commit = false;
  std::shared_ptr<std::vector<std::string>> heard = std::make_shared<std::vector<std::string>>();
};

el::El row(const Rows& rows, std::string key, float height) {
  return el::El()
      .key(key)
      .size(320, height)
      .on_hover_change([heard = rows.heard, key](NoState&, bool on, el::Tx&) {
        heard->push_back(key + (on ? " on" : " off"));
      });
}

// list (follows, grows) > top (40), middle, bottom (30): when the middle row grows,
// its follower takes it to its new height and the bottom row slides down with it.
el::El list_of(const Rows& rows) {
  el::El list = el::El::column().key("list").size(320, 180).follow({}).growth({});
  list = std::move(list).child(row(rows, "top", 40)).child(row(rows, "middle", rows.middle));
  return el::El::column().key("app").child(std::move(list).child(row(rows, "bottom", 30)));
}

TEST(HoverOverGrowingRows, APointerThatMovesWhileTheRowsSlideLiftsTheHold) {
  struct Case {
    const char* name;
    bool pointer_moves;  // the user nudges the pointer while the rows still slide
    std::vector<std::string> while_sliding;
    std::vector<std::string> at_rest;  // once nothing moves any more
  } cases[] = {
      {"a still pointer keeps the row it was on", false, {}, {"bottom off", "middle on"}},
      {"a moving pointer follows the row under it", true, {"bottom off", "middle on"}, {"bottom off", "middle on"}},
  };
  for (const Case& c : cases) {
    Rows rows;
    Window w([&rows](el::StateRef) { return list_of(rows); });
    w.rt.tick = [&rows](el::StateRef, runtime::Tx& tx, double) {
      if (std::exchange(rows.commit, false)) tx.request_commit();
      return false;
    };
    w.frame(0.25);
    pointer::motion(w.rt, true, 100, 55);  // over the bottom row (50..80)
    w.frame(1.0 / 60);
    ASSERT_EQ(*rows.heard, std::vector<std::string>{"bottom on"}) << c.name;
    rows.heard->clear();

    rows.middle = 60;  // the bottom row slides to 100..130
    rows.commit = true;
    for (int i = 0; i < 4; ++i) w.frame(1.0 / 60);
    const auto bottom_top = [&] { return w.road.tables().drawn_rect[w.index("bottom")].y; };
    ASSERT_GT(bottom_top(), 50.0f) << c.name;
    if (c.pointer_moves) pointer::motion(w.rt, true, 101, 55);
    for (int i = 0; i < 3; ++i) w.frame(1.0 / 60);
    ASSERT_LT(bottom_top(), 100.0f) << c.name << ": the rows still slide";
    EXPECT_EQ(*rows.heard, c.while_sliding) << c.name;
    for (int i = 0; i < 240 && bottom_top() < 100.0f; ++i) w.frame(1.0 / 60);
    ASSERT_EQ(bottom_top(), 100.0f) << c.name;
    for (int i = 0; i < 30; ++i) w.frame(1.0 / 60);
    EXPECT_EQ(*rows.heard, c.at_rest) << c.name;
  }
}

}  // namespace
}  // namespace kelp::input
