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
#include "kelp/keys/key_entry.h"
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

// list (scrolls, 100 high) > rows (follows, grows) > top (40), middle, r0 .. r5 (40
// each): the middle row grows while the pointer rests on the top row.
el::El scrolled_list_of(const Rows& rows) {
  el::El inner = el::El::column().key("rows").follow({}).growth({});
  inner = std::move(inner).child(row(rows, "top", 40)).child(row(rows, "middle", rows.middle));
  for (int i = 0; i < 6; ++i) inner = std::move(inner).child(row(rows, "r" + std::to_string(i), 40));
  el::El list = el::El::column().key("list").size(320, 100).scroll(el::ScrollKind::Plain).child(std::move(inner));
  return el::El::column().key("app").child(std::move(list));
}

TEST(HoverOverGrowingRows, APageKeyWhileTheRowsSlideLetsHoverFollowThePointer) {
  Rows rows;
  Window w([&rows](el::StateRef) { return scrolled_list_of(rows); });
  w.rt.tick = [&rows](el::StateRef, runtime::Tx& tx, double) {
    if (std::exchange(rows.commit, false)) tx.request_commit();
    return false;
  };
  w.frame(0.25);
  pointer::motion(w.rt, true, 100, 30);  // over the top row
  w.frame(1.0 / 60);
  ASSERT_EQ(*rows.heard, std::vector<std::string>{"top on"});
  rows.heard->clear();

  rows.middle = 60;
  rows.commit = true;
  for (int i = 0; i < 3; ++i) w.frame(1.0 / 60);
  const auto r0_top = [&] { return w.road.tables().drawn_rect[w.index("r0")].y; };
  ASSERT_GT(r0_top(), 50.0f);
  ASSERT_LT(r0_top(), 100.0f) << "the rows below the middle one still slide";

  // PageDown with nothing focused pages the list under the pointer: other rows
  // come under it while the rows still slide, and hover goes with them.
  constexpr std::uint8_t kPageDown = 77;  // the physical key
  keys::keyboard_event(w.rt, input::KeyWord{.code = kPageDown}, el::KeyEvent{.key = el::NamedKey::PageDown},
                       keys::kNoScanCode);
  w.frame(1.0 / 60);
  w.frame(1.0 / 60);
  EXPECT_GT(w.offset("list"), 80.0);
  ASSERT_LT(r0_top() + w.offset("list"), 100.0f) << "the rows still slide";
  std::string under;
  for (const char* key : {"top", "middle", "r0", "r1", "r2"}) {
    const auto& d = w.road.tables().drawn_rect[w.index(key)];
    if (d.y <= 30 && 30 < d.y + d.h) under = key;
  }
  ASSERT_FALSE(under.empty());
  EXPECT_EQ(*rows.heard, (std::vector<std::string>{"top off", under + " on"}));
}

}  // namespace
}  // namespace kelp::input
