// An element's own travel springs move its edges apart: the left and right edges under
// its position spring, the top and bottom under its size spring, where an element with
// one spring moves both the same way. Both land where the layout put them.
#include <gtest/gtest.h>

#include <string_view>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::paint {
namespace {

using testing::Window;

bool travel_moved = false;

// Two boxes that jump 100 points right and down once moved: one with a quick position
// spring and a slow size spring, one with a single spring.
el::El travelling_view(el::StateRef) {
  const float at = travel_moved ? 100.0f : 0.0f;
  return el::El()
      .key("app")
      .size(320, 200)
      .child(el::El()
                 .key("own")
                 .absolute(at, at, std::nullopt, std::nullopt)
                 .size(20, 20)
                 .background({1, 1, 1, 1})
                 .travel_springs({.position = {0.1f, 0}, .size = {0.4f, 0}}))
      .child(el::El()
                 .key("one")
                 .absolute(at, at, std::nullopt, std::nullopt)
                 .size(20, 20)
                 .background({1, 1, 1, 1})
                 .spring(0.25f, 0));
}

struct TravelProgress {
  float x, y;  // how far each axis has come, 0 at the start and 1 at the goal
};

TravelProgress travel_progress(const Window& w, std::string_view key) {
  const auto& r = w.road.tables().drawn_rect[w.index(key)];
  return {r.x / 100.0f, r.y / 100.0f};
}

TEST(TravelSprings, AnElementsOwnSpringsMoveItsAxesApartAndBothLand) {
  travel_moved = false;
  Window w(travelling_view);
  w.frame(0);
  ASSERT_EQ(travel_progress(w, "own").x, 0.0f);
  travel_moved = true;
  w.commit_next_frame();
  w.frame(0);
  for (int k = 0; k < 6; ++k) w.frame(1.0 / 60);  // a tenth of a second

  const TravelProgress own = travel_progress(w, "own");
  const TravelProgress one = travel_progress(w, "one");
  EXPECT_GT(own.y, 0.01f) << "the slow axis has started";
  EXPECT_GT(own.x, own.y + 0.2f) << "the quick position spring runs ahead of the slow size spring";
  EXPECT_GT(one.x, 0.05f);
  EXPECT_LT(one.x, 0.95f);
  EXPECT_NEAR(one.x, one.y, 1e-4f) << "one spring moves both axes alike";

  for (int k = 0; k < 120; ++k) w.frame(1.0 / 60);
  for (const std::string_view key : {"own", "one"}) {
    EXPECT_NEAR(travel_progress(w, key).x, 1.0f, 1e-3f) << key;
    EXPECT_NEAR(travel_progress(w, key).y, 1.0f, 1e-3f) << key;
  }
}

}  // namespace
}  // namespace kelp::runtime::paint
