/*
 * Runs the hover pass over small hand-built node trees and checks the hover, press and press-scale
 * goals it leaves in the motion store. Each test installs nodes, attaches styles to their visuals,
 * moves or presses the pointer, calls hover::update and then reads the store by node id and
 * property. The pass has to come after the pointer calls, because the goals read afterwards are
 * the ones it set. A goal is where a value is heading; tests that care about the way there also
 * step the store and ask whether a motion still runs.
 */
#include "kelp/el/hover_style.h"
#include "kelp/el/visual.h"
#include "kelp/input/hover/looks.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/el/motion_prop.h"
#include "kelp/pointer/pointer.h"
#include "kelp/input/testing/window.h"
#include "kelp_motion/value.h"

namespace kelp::input {
namespace {

using testing::NodeSpec;
using testing::TestWindow;

// The node must already be installed, since the style goes into its existing visual; the index is
// the node's position in the install list.
void style(TestWindow& w, std::uint32_t node, el::HoverStyle s) {
  el::visual_mut(w.state().nodes[node].visual).hover_style = el::Rc<el::HoverStyle>::make(std::move(s));
}

// The amount of 0.2 never appears in an expected result: the hover goals compared below are 0 or
// 1, whatever the strength of the look.
el::HoverStyle hover_look(std::optional<std::string> group = std::nullopt, bool boundary = false) {
  el::HoverStyle s;
  s.hover_amount = 0.2f;
  s.group = std::move(group);
  s.boundary = boundary;
  return s;
}

// A node with no hover motion has no goal in the store; value_or reads that as 0, so a look that
// was never on and one that was switched off compare equal.
float hover_goal(const TestWindow& w, std::uint32_t node) {
  return w.state().motion->store.goal1(w.state().nodes[node].id, el::prop_id(el::MotionProp::hover)).value_or(0.0f);
}

// A card holding a boundary holding a chip, and two linked rows of one group.
TestWindow styled_window() {
  TestWindow w;
  // Rects are left, top, right, bottom, and parent is an index into this same list. The box covers
  // the card's right half and the chip the box's upper right quarter. The rows leave y 230 to 260
  // empty, which the case at y 240 relies on.
  w.install({{.key = "card", .parent = std::nullopt, .rect = {0, 0, 200, 100}, .handlers = {}},
             {.key = "card/box", .parent = 0, .rect = {100, 0, 200, 100}, .handlers = {}},
             {.key = "card/box/chip", .parent = 1, .rect = {150, 0, 200, 50}, .handlers = {}},
             {.key = "row-a", .parent = std::nullopt, .rect = {0, 200, 200, 230}, .handlers = {}},
             {.key = "row-b", .parent = std::nullopt, .rect = {0, 260, 200, 290}, .handlers = {}}});
  style(w, 0, hover_look());
  style(w, 1, hover_look(std::nullopt, true));
  style(w, 2, hover_look());
  style(w, 3, hover_look("pair"));
  style(w, 4, hover_look("pair"));
  return w;
}

TEST(HoverLooks, GroupsAndBoundaries) {
  // At (170, 20) the pointer is inside card, box and chip. The chip and the box go to 1, but the
  // box is a boundary, so the card outside it stays at 0. The chip is no boundary, so it does not
  // keep the box from lighting.
  struct Case {
    const char* name;
    el::Point at;
    std::vector<float> want;  // card, box, chip, row-a, row-b
  } cases[] = {
      {"over the card only", {50, 50}, {1, 0, 0, 0, 0}},
      {"inside the boundary: the card goes off", {120, 80}, {0, 1, 0, 0, 0}},
      {"over the chip inside the boundary", {170, 20}, {0, 1, 1, 0, 0}},
      {"one row lights its group", {10, 210}, {0, 0, 0, 1, 1}},
      {"the other row too", {10, 270}, {0, 0, 0, 1, 1}},
      {"nothing", {10, 240}, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // A new window for each case keeps goals set by the previous case from showing up in this one.
    TestWindow w = styled_window();
    pointer::motion(w.state(), true, c.at.x, c.at.y);
    hover::update(w.state(), false);
    std::vector<float> got;
    for (std::uint32_t i = 0; i < 5; ++i) got.push_back(hover_goal(w, i));
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST(HoverLooks, OnAtOnceOffOverATenthOfASecond) {
  TestWindow w = styled_window();
  pointer::motion(w.state(), true, 50, 50);
  hover::update(w.state(), false);
  const commit::NodeId card = w.state().nodes[0].id;
  // The test sets no later time before this step, so a value that needed time to rise would not
  // have reached 1 yet.
  w.state().motion->store.step();
  EXPECT_EQ(w.state().motion->store.value1(card, el::prop_id(el::MotionProp::hover)), 1.0f) << "turning on is immediate";
  EXPECT_FALSE(w.state().motion->store.is_running(card, el::prop_id(el::MotionProp::hover)));
  // The point (50, 150) lies below the card, which ends at y 100, and above the rows, which start
  // at 200, so nothing is hovered. The goal drops to 0 at once while the value is still on its
  // way.
  pointer::motion(w.state(), true, 50, 150);
  hover::update(w.state(), false);
  EXPECT_TRUE(w.state().motion->store.is_running(card, el::prop_id(el::MotionProp::hover))) << "turning off fades";
  EXPECT_EQ(hover_goal(w, 0), 0.0f);
}

TEST(HoverLooks, HeldWhileFrozenExceptForNodesThatTakeNoInput) {
  struct Case {
    const char* name;
    bool hide_card;
    el::Point slid_to;  // where the still pointer lies in the content that slid
    float want_card, want_row;
  } cases[] = {
      {"content slid: looks stay", false, {10, 210}, 1.0f, 0.0f},
      {"the card became hidden: it switches off", true, {50, 50}, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    TestWindow w = styled_window();
    pointer::motion(w.state(), true, 50, 50);
    hover::update(w.state(), false);
    w.state().nodes[0].hidden = c.hide_card;
    // Written straight into the input state instead of going through pointer::motion, so the
    // pointer counts as still. Point (10, 210) lies in row-a, which an ordinary pass would light.
    w.state().input.pointer.pos = c.slid_to;
    // Passing true freezes the looks: the card keeps 1 although the pointer is now over a row. A
    // hidden card drops to 0 even though (50, 50) is still inside its rect.
    hover::update(w.state(), true);
    EXPECT_EQ(hover_goal(w, 0), c.want_card) << c.name;
    EXPECT_EQ(hover_goal(w, 3), c.want_row) << c.name;
  }
}

TEST(HoverLooks, PressLookAndScale) {
  struct Case {
    const char* name;
    bool reduced;
    el::Point drag_to;
    float want_press, want_scale;
  } cases[] = {
      {"pressed", false, {50, 50}, 1.0f, 0.9f},
      {"dragged out keeps nothing pressed", false, {500, 50}, 0.0f, 1.0f},
      {"reduced motion never scales", true, {50, 50}, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    TestWindow w;
    el::Handlers h;
    h.on_press = w.logs("press");
    w.install({{.key = "b", .parent = std::nullopt, .rect = {0, 0, 100, 100}, .handlers = std::move(h)}});
    el::HoverStyle s;
    s.press_amount = 0.3f;
    s.press_scale = 0.9f;
    style(w, 0, s);
    w.state().reduced_motion = c.reduced;
    pointer::motion(w.state(), true, 50, 50);
    pointer::button(w.state(), 50, 50);
    // For the first and last case this repeats the same point; (500, 50) is well outside the 100
    // wide button, so the press look goes although the button was not released.
    pointer::motion(w.state(), true, c.drag_to.x, c.drag_to.y);
    hover::update(w.state(), false);
    const kelp_motion::Store& store = w.state().motion->store;
    const commit::NodeId id = w.state().nodes[0].id;
    // The fallbacks are the resting values, 0 for the press look and 1 for the scale. The press
    // goal is 0 or 1, not the style's 0.3, while the scale goal is the style's 0.9 itself.
    EXPECT_EQ(store.goal1(id, el::prop_id(el::MotionProp::press)).value_or(0.0f), c.want_press) << c.name;
    EXPECT_EQ(store.goal1(id, el::prop_id(el::MotionProp::press_scale)).value_or(1.0f), c.want_scale) << c.name;
  }
}

// After a release the press and press-scale values spring back; once they are
// at rest the pass asks for no more frames, though their motions remain
// (only a press value that differs from its goal continues the frame).
TEST(HoverLooks, ASettledPressAsksForNoMoreFrames) {
  TestWindow w;
  el::Handlers h;
  h.on_press = w.logs("press");
  w.install({{.key = "b", .parent = std::nullopt, .rect = {0, 0, 100, 100}, .handlers = std::move(h)}});
  el::HoverStyle s;
  s.press_amount = 0.3f;
  s.press_scale = 0.9f;
  style(w, 0, s);
  kelp_motion::Store& store = w.state().motion->store;
  const commit::NodeId id = w.state().nodes[0].id;
  pointer::motion(w.state(), true, 50, 50);
  pointer::button(w.state(), 50, 50);
  EXPECT_TRUE(hover::update(w.state(), false)) << "the press starts its motion";
  // Starts from the store's own time so that the times set below only move forward.
  double t = store.time();
  // Advances in steps of a sixtieth of a second until both motions rest. The cap of 120 steps, two
  // seconds, keeps a motion that does not settle from hanging the test.
  const auto settle = [&] {
    for (int i = 0; i < 120 && (store.is_running(id, el::prop_id(el::MotionProp::press)) ||
                                store.is_running(id, el::prop_id(el::MotionProp::press_scale)));
         ++i) {
      t += 1.0 / 60;
      store.set_time(t);
      store.step();
    }
  };
  settle();
  EXPECT_FALSE(hover::update(w.state(), false)) << "held and at rest";
  pointer::button_release(w.state(), 50, 50);
  EXPECT_TRUE(hover::update(w.state(), false)) << "the release springs it back";
  settle();
  ASSERT_FALSE(store.is_running(id, el::prop_id(el::MotionProp::press)));
  ASSERT_TRUE(store.find(id, el::prop_id(el::MotionProp::press)).has_value()) << "the settled motion is kept";
  EXPECT_FALSE(hover::update(w.state(), false)) << "nothing left to move";
  // Asked again without a step in between, to show that the answer does not change from one pass
  // to the next.
  EXPECT_FALSE(hover::update(w.state(), false));
}

}  // namespace
}  // namespace kelp::input
