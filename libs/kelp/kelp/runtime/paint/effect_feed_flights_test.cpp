// A matched element flies across a commit and is painted along the way: the element
// that takes over the matched id starts where the old one was drawn and travels to its
// own place on the flight spring, painted outside its clipping container's layer; the
// flight ends once its travel has landed.
#include "kelp/paint/feed/effect_feed_flights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kelp/commit/apply/motion/scene_motion.h"
#include "kelp/el/el.h"
#include "kelp/keys/gesture_entry.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp_motion/spring.h"

namespace kelp::runtime::paint {
namespace {

struct Place {
  bool moved = false;
};

// Before: the chip "a" (40 x 20) at the top. After: a 100-point spacer and a clipping
// shelf (320 x 40) holding the chip "b" at (0, 100). Both carry the matched id "chip".
el::El chip_view(const Place& p) {
  const auto chip = [](const char* key) {
    return el::El().key(key).size(40, 20).background({1, 1, 1, 1}).matched_id("chip");
  };
  el::El app = el::El::column().key("app").size(320, 200);
  if (!p.moved) return std::move(app).child(chip("a"));
  el::El shelf = el::El::column().key("shelf").size(320, 40).child(chip("b"));
  shelf.decor_mut().clip = true;
  return std::move(app).child(el::El().key("spacer").size(320, 100)).child(std::move(shelf));
}

constexpr double kFrame = 1.0 / 60.0;

TEST(FlightFeed, AMatchedElementFliesFromItsOldPlaceAndIsPaintedAlongTheWay) {
  struct Case {
    const char* name;
    bool unclipped;  // the transaction asks for flights drawn without any clip
  };
  for (const Case c : {Case{"clipped by its container", false}, Case{"drawn unclipped", true}}) {
    Place place;
    testing::Window w([&place](el::StateRef) { return chip_view(place); });
    w.frame(kFrame);
    ASSERT_EQ(w.road.tables().drawn_rect[w.index("a")], (kelp::paint::build::DrawnRect{0, 0, 40, 20})) << c.name;
    w.rt.tick = [&](el::StateRef, runtime::Tx& tx, double) {
      if (place.moved) return false;
      place.moved = true;
      tx.unclipped_flights = c.unclipped;
      tx.request_commit();
      return true;
    };
    // From the commit on, the chip travels from (0, 0) to (0, 100) on the default flight
    // spring (0.4 s, bounce 0): y = 100 x p(t), p the spring from 0 to 1, drawn on whole pixels.
    for (int k = 0; k <= 12; ++k) {
      w.frame(kFrame);
      const float p = kelp_motion::spring::solve(0.4f, 0.0f, 0.0f, 0.0f, 1.0f, static_cast<float>(k * kFrame)).value;
      const std::uint32_t b = w.index("b");
      const kelp::paint::build::DrawnRect drawn = w.road.tables().drawn_rect[b];
      EXPECT_NEAR(drawn.y, 100.0f * p, 0.5f) << c.name << " frame " << k;
      EXPECT_EQ(drawn.x, 0.0f) << c.name;
      EXPECT_EQ(drawn.w, 40.0f) << c.name;
      const auto flights = w.road.feed().inputs().flights;
      EXPECT_NE(std::ranges::find(flights, w.node("b").id), flights.end()) << c.name << " frame " << k;
      // Drawn: a white box at the travelling place.
      const auto rects = w.of_kind(draw::InstanceKind::Rect);
      const auto box = std::ranges::find_if(rects, [&](const draw::Instance& in) {
        return in.fill.w == 1 && std::fabs(in.rect.y - drawn.y) < 0.5f && in.rect.z == 40;
      });
      // A clipped flight wholly above its shelf may be left out of the list.
      if (!c.unclipped && drawn.y + drawn.h <= 100.0f && box == rects.end()) continue;
      ASSERT_NE(box, rects.end()) << c.name << " frame " << k;
      // The shelf clips its content to (0, 100, 320, 140) unless the flight is unclipped.
      const draw::Vec4 clip = c.unclipped ? draw::CLIP_UNBOUNDED : draw::Vec4{0, 100, 320, 140};
      EXPECT_EQ(box->clip, clip) << c.name << " frame " << k;
    }
    // Landed: the travel has ended, the flight list is empty and the chip rests at its place.
    for (int k = 0; k < 90; ++k) w.frame(kFrame);
    EXPECT_TRUE(w.road.feed().inputs().flights.empty()) << c.name;
    EXPECT_TRUE(dynamic_cast<commit::apply::motion::SceneMotion&>(w.driver.motion()).flight_state().settle.empty()) << c.name;
    EXPECT_EQ(w.road.tables().drawn_rect[w.index("b")], (kelp::paint::build::DrawnRect{0, 100, 40, 20})) << c.name;
  }
}

// Before: the chip "a" 60 points down a scrolling list (320 x 100). After: the chip
// "b" with the same matched id in a shelf below the list.
el::El scrolled_view(const Place& p) {
  const auto chip = [](const char* key) {
    return el::El().key(key).size(40, 20).background({1, 1, 1, 1}).matched_id("chip");
  };
  el::El list =
      el::El::column().key("list").size(320, 100).scroll(el::ScrollKind::Plain).child(el::El().key("top").size(320, 60));
  if (!p.moved) list = std::move(list).child(chip("a"));
  list = std::move(list).child(el::El().key("tail").size(320, 300));
  el::El app = el::El::column().key("app").size(320, 300).child(std::move(list));
  if (!p.moved) return app;
  return std::move(app).child(el::El::column().key("shelf").size(320, 40).child(chip("b")));
}

// The list was scrolled when the chip left it: the new chip's flight starts where the
// old one was drawn, not where it lay in the list's content.
TEST(FlightFeed, AFlightOutOfAScrolledListStartsWhereTheChipWasDrawn) {
  Place place;
  testing::Window w([&place](el::StateRef) { return scrolled_view(place); });
  w.frame(kFrame);
  w.frame(kFrame);  // the list learns its room from the first frame's layout
  gesture::queue_wheel(w.rt, {.dy = -30, .x = 10, .y = 50, .precise = true});
  w.frame(kFrame);
  const double offset = w.offset("list");
  ASSERT_GT(offset, 5.0);
  const float start = w.road.tables().drawn_rect[w.index("a")].y;
  ASSERT_NEAR(start, 60.0f - static_cast<float>(offset), 0.5f);
  w.rt.tick = [&](el::StateRef, runtime::Tx& tx, double) {
    if (place.moved) return false;
    place.moved = true;
    tx.request_commit();
    return true;
  };
  for (int k = 0; k <= 6; ++k) {
    w.frame(kFrame);
    const float p = kelp_motion::spring::solve(0.4f, 0.0f, 0.0f, 0.0f, 1.0f, static_cast<float>(k * kFrame)).value;
    EXPECT_NEAR(w.road.tables().drawn_rect[w.index("b")].y, start + (100.0f - start) * p, 0.5f) << "frame " << k;
  }
}

// Before: the chip "a". After: the chip "b" in a shelf 100 points down, holding a bar
// ("inner", `inner` wide) that moves on a slow spring of its own.
el::El chip_with_bar(const Place& p, float inner) {
  el::El app = el::El::column().key("app").size(320, 200);
  if (!p.moved) return std::move(app).child(el::El().key("a").size(40, 20).background({1, 1, 1, 1}).matched_id("chip"));
  el::El chip = el::El::column()
                    .key("b")
                    .size(40, 20)
                    .background({1, 1, 1, 1})
                    .matched_id("chip")
                    .child(el::El().key("inner").size(inner, 10).background({0, 0, 0, 1}).spring(2.0f, 0));
  return std::move(app)
      .child(el::El().key("spacer").size(320, 100))
      .child(el::El::column().key("shelf").size(320, 40).child(std::move(chip)));
}

// The bar inside the flying chip changes width while the chip flies, on a spring far
// slower than the flight: the flight goes on after the chip's own travel has landed,
// until the bar rests too.
TEST(FlightFeed, AFlightLastsWhileSomethingUnderItStillMoves) {
  Place place;
  float inner = 20;
  testing::Window w([&](el::StateRef) { return chip_with_bar(place, inner); });
  w.frame(kFrame);
  place.moved = true;
  w.commit_next_frame();
  w.frame(kFrame);
  for (int k = 0; k < 3; ++k) w.frame(kFrame);
  inner = 36;
  w.commit_next_frame();
  w.frame(kFrame);
  auto& motion = dynamic_cast<commit::apply::motion::SceneMotion&>(w.driver.motion());
  const commit::NodeId chip = w.node("b").id;
  const commit::NodeId bar = w.node("inner").id;
  const auto flying = [&] {
    const auto flights = w.road.feed().inputs().flights;
    const bool settling =
        std::ranges::any_of(motion.flight_state().settle, [&](const auto& e) { return e.id == chip; });
    EXPECT_EQ(settling, std::ranges::find(flights, chip) != flights.end());
    return settling;
  };
  int frames = 0;
  for (; frames < 240 && w.rt.motion->store.is_running(chip, kelp_motion::prop::Travel); ++frames) w.frame(kFrame);
  ASSERT_LT(frames, 240) << "the chip lands";
  ASSERT_TRUE(w.rt.motion->store.is_running(bar, kelp_motion::prop::Frame)) << "the bar still moves";
  for (; frames < 600 && w.rt.motion->store.is_running(bar, kelp_motion::prop::Frame); ++frames) {
    EXPECT_TRUE(flying()) << "frame " << frames;
    w.frame(kFrame);
  }
  ASSERT_LT(frames, 600) << "the bar rests";
  w.frame(kFrame);
  EXPECT_FALSE(flying());
  EXPECT_TRUE(motion.flight_state().landed.empty());
  EXPECT_EQ(w.road.tables().drawn_rect[w.index("b")], (kelp::paint::build::DrawnRect{0, 100, 40, 20}));
}

}  // namespace
}  // namespace kelp::runtime::paint
