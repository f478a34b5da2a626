// Hover looks in a window's frames while content moves under a still pointer:
// a list that glides keeps the looks it had, a list moved at once lets hover
// follow; a look nobody could see at the last paint takes its goal at once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "kelp/el/el.h"
#include "kelp/el/hover_style.h"
#include "kelp/el/motion_prop.h"
#include "kelp/pointer/pointer.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::input::hover_moving {
namespace {

using runtime::paint::testing::Window;

el::HoverStyle hover_look() {
  el::HoverStyle s;
  s.hover_amount = 0.2f;
  return s;
}

// vp (320 x 100, scrolls) > ten rows of 50 with a hover look: room for 400.
el::El list_view() {
  el::El vp = el::El::column().key("vp").size(320, 100).scroll(el::ScrollKind::Plain);
  for (int i = 0; i < 10; ++i) {
    vp = std::move(vp).child(el::El().key("r" + std::to_string(i)).size(320, 50).hover_style(hover_look()));
  }
  return el::El::column().key("app").child(std::move(vp));
}

float hover_goal(const Window& w, std::string_view key) {
  return w.rt.motion->store.goal1(w.node(key).id, el::prop_id(el::MotionProp::hover)).value_or(0.0f);
}

TEST(HoverWhileMoving, AGlidingListHoldsTheLooksAndAListMovedAtOnceLetsHoverFollow) {
  struct Case {
    const char* name;
    bool glides;  // a fling's momentum moves the list, else a wheel step
    float want_r0, want_r1;
    bool want_moving;
  } cases[] = {
      {"gliding: the row that slid away keeps its look", true, 1.0f, 0.0f, true},
      {"moved at once: the row now under the pointer takes it", false, 0.0f, 1.0f, false},
  };
  for (const Case& c : cases) {
    Window w([](el::StateRef) { return list_view(); });
    w.frame(1.0 / 60);
    pointer::motion(w.rt, true, 100, 20);
    w.frame(1.0 / 60);
    ASSERT_EQ(hover_goal(w, "r0"), 1.0f) << c.name;
    if (c.glides) {
      commit::ScrollState& vp = w.driver.state.scroll_states.at(w.node("vp").id);
      vp.y.velocity = 3000.0f;
    } else {
      pointer::wheel_at(w.rt, 100, 20, -60.0f);
    }
    w.frame(1.0 / 60);
    w.frame(1.0 / 60);
    EXPECT_GT(w.offset("vp"), 40.0) << c.name << ": r1 lies under the pointer";
    EXPECT_EQ(hover_goal(w, "r0"), c.want_r0) << c.name;
    EXPECT_EQ(hover_goal(w, "r1"), c.want_r1) << c.name;
    EXPECT_EQ(w.rt.input.hover.moving, c.want_moving) << c.name;
  }
}

TEST(HoverWhileMoving, ALookNobodySawTakesItsGoalAtOnce) {
  struct Case {
    const char* name;
    float opacity;
    bool want_fading;
  } cases[] = {
      {"seen: the look fades out", 1.0f, true},
      {"all but transparent: it is off at once", 1.0f / 1024.0f, false},
  };
  for (const Case& c : cases) {
    Window w([&c](el::StateRef) {
      return el::El::column().key("app").child(
          el::El().key("chip").size(100, 40).opacity(c.opacity).hover_style(hover_look()));
    });
    w.frame(1.0 / 60);
    pointer::motion(w.rt, true, 50, 20);
    w.frame(1.0 / 60);
    ASSERT_EQ(hover_goal(w, "chip"), 1.0f) << c.name;
    pointer::motion(w.rt, true, 250, 150);
    w.frame(1.0 / 60);
    const kelp_motion::Store& store = w.rt.motion->store;
    const commit::NodeId id = w.node("chip").id;
    EXPECT_EQ(hover_goal(w, "chip"), 0.0f) << c.name;
    EXPECT_EQ(store.is_running(id, el::prop_id(el::MotionProp::hover)), c.want_fading) << c.name;
    if (!c.want_fading) {
      EXPECT_EQ(store.value1(id, el::prop_id(el::MotionProp::hover)), 0.0f) << c.name;
    }
  }
}

}  // namespace
}  // namespace kelp::input::hover_moving
