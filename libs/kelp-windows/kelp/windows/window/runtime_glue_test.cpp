// The host's size and scale reaching the runtime: a new size or scale asks for a new
// layout, a scale change drops the texts in flight (their glyphs belong to the old
// scale), and a window whose height follows its content takes a new height alone
// without one.
#include "kelp/windows/window/runtime_glue.h"

#include <gtest/gtest.h>

#include <utility>

#include "kelp/el/el.h"
#include "kelp/paint/pass/anim_why.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/runtime/runtime.h"

namespace kelp::windows::glue {
namespace {

using runtime::paint::testing::NoState;
using runtime::paint::testing::Window;

bool glue_target_shown = false;

// app > from "Hello", and once shown: to "Hello" further down.
el::El glue_flight_view(el::StateRef) {
  el::El app = el::El::column().key("app").child(el::El::text("Hello").key("from").size(200, 30));
  if (!glue_target_shown) return app;
  return std::move(app).child(el::El().key("gap").size(320, 120)).child(el::El::text("Hello").key("to").size(200, 30));
}

void start_flight(Window& w) {
  glue_target_shown = true;
  w.rt.tick = [asked = false](el::StateRef, runtime::Tx& tx, double) mutable {
    if (std::exchange(asked, true)) return false;
    tx.text_flights.push_back({.source = "from", .target = "to"});
    tx.request_commit();
    return false;
  };
  w.frame(1.0 / 60);
}

TEST(HostResize, ASizeOrScaleChangeAsksForALayoutAndOnlyAScaleChangeDropsTextsInFlight) {
  struct Case {
    const char* name;
    float width, height, scale;
    bool changed;
    bool flight_kept;
  } cases[] = {
      {"the same size and scale", 320, 200, 1, false, true},
      {"wider", 400, 200, 1, true, true},
      {"taller", 320, 260, 1, true, true},
      {"a new scale", 320, 200, 2, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    glue_target_shown = false;
    Window w(glue_flight_view);
    w.frame(0.25);
    w.frame(0.25);
    start_flight(w);
    ASSERT_FALSE(w.road.tables().list.instances.empty());
    w.rt.needs_relayout = false;
    EXPECT_EQ(resize(w.rt, c.width, c.height, c.scale), c.changed);
    EXPECT_EQ(w.rt.needs_relayout, c.changed);
    EXPECT_EQ(w.rt.viewport, (std::array<float, 2>{c.width, c.height}));
    EXPECT_EQ(w.rt.scale, c.scale);
    w.frame(1.0 / 60);
    EXPECT_EQ(w.road.anim_why() & kelp::paint::pass::anim_why::TEXT_FLIGHT, c.flight_kept ? 0x80 : 0);
  }
}

}  // namespace
}  // namespace kelp::windows::glue
