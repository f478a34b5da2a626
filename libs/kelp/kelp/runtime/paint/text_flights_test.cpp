// A text asked to fly from one element to another is painted on its way: its copy
// leaves where the source drew it and lands where the target lays it out, and the
// target draws its own glyphs again once the flight has landed. A flight whose
// target never appears is dropped unpainted.
#include "kelp/paint/feed/text_flights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/paint/pass/anim_why.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime::paint {
namespace {

bool target_shown = false;

// app > from "Hello" (at the top), and once shown: a 120-point gap, to "Hello".
el::El flight_view(el::StateRef) {
  el::El app = el::El::column().key("app").child(el::El::text("Hello").key("from").size(200, 30));
  if (!target_shown) return app;
  return std::move(app).child(el::El().key("gap").size(320, 120)).child(el::El::text("Hello").key("to").size(200, 30));
}

// Glyphs whose top lies in [y0, y1) points.
std::size_t glyphs_between(const testing::Window& w, float y0, float y1) {
  const std::vector<draw::Instance> glyphs = w.of_kind(draw::InstanceKind::Glyph);
  return static_cast<std::size_t>(std::ranges::count_if(glyphs, [&](const draw::Instance& g) {
    return g.rect.y >= y0 * w.rt.scale && g.rect.y < y1 * w.rt.scale;
  }));
}

// Shows the target (or not) and asks for a flight to `to` in the same frame.
void fly(testing::Window& w, bool show_target, std::string to) {
  target_shown = show_target;
  w.rt.tick = [to, asked = false](el::StateRef, runtime::Tx& tx, double) mutable {
    if (std::exchange(asked, true)) return false;
    tx.text_flights.push_back({.source = "from", .target = to});
    tx.request_commit();
    return false;
  };
}

std::vector<std::string> reasons(const testing::Window& w) {
  return kelp::paint::pass::anim_why_names(w.road.anim_why());
}

TEST(TextFlights, AFlyingTextIsPaintedOnItsWayAndTheTargetDrawsItselfOnceItLands) {
  target_shown = false;
  testing::Window w(flight_view);
  w.frame(0.25);
  w.frame(0.25);
  const std::size_t source_glyphs = glyphs_between(w, 0, 30);
  ASSERT_GT(source_glyphs, 0u);

  fly(w, true, "to");
  w.frame(1.0 / 60);
  w.frame(0.05);
  const std::vector<std::string> why = reasons(w);
  EXPECT_NE(std::ranges::find(why, "text-flight"), why.end());  // the new elements enter too
  EXPECT_TRUE(w.rt.animating);
  EXPECT_GT(glyphs_between(w, 20, 140), 0u) << "the copy is on its way between the two texts";

  for (int i = 0; i < 120 && w.rt.animating; ++i) w.frame(1.0 / 60);
  EXPECT_FALSE(w.rt.animating) << "the flight lands";
  EXPECT_EQ(reasons(w), std::vector<std::string>{});
  EXPECT_EQ(glyphs_between(w, 20, 140), 0u) << "nothing is left in the air";
  EXPECT_EQ(glyphs_between(w, 150, 180), source_glyphs) << "the target draws its own text";
  EXPECT_EQ(glyphs_between(w, 0, 30), source_glyphs) << "the source keeps its text";
}

TEST(TextFlights, AFlightWhoseTargetNeverAppearsIsDroppedUnpainted) {
  target_shown = false;
  testing::Window w(flight_view);
  w.frame(0.25);
  w.frame(0.25);
  const std::size_t glyphs = w.of_kind(draw::InstanceKind::Glyph).size();
  fly(w, false, "nowhere");
  w.frame(1.0 / 60);
  w.frame(1.0 / 60);
  EXPECT_EQ(w.of_kind(draw::InstanceKind::Glyph).size(), glyphs);
  EXPECT_EQ(reasons(w), std::vector<std::string>{});
  EXPECT_FALSE(w.rt.animating);
}

}  // namespace
}  // namespace kelp::runtime::paint
