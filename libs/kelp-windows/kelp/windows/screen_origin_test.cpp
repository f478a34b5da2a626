// A window's place on the screen as its watching elements hear it: counted from the
// primary display's corner, whatever the arrangement of the displays, at the window's
// scale.
#include "kelp/windows/screen_origin.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelp::windows::screen_origin {
namespace {

platform::Display at(std::int32_t x, std::int32_t y, bool primary = false) {
  return {.position = {.x = x, .y = y}, .size = {.width = 1920, .height = 1080}, .primary = primary};
}

TEST(ScreenOrigin, APlaceCountsFromThePrimaryDisplaysCorner) {
  const struct {
    const char* name;
    std::vector<platform::Display> displays;
    platform::PhysicalPosition window;
    float scale;
    el::Point heard;
  } cases[] = {
      {"one display at the desktop's corner", {at(0, 0, true)}, {37, 51}, 1, {37, 51}},
      {"the primary display right of another", {at(0, 0), at(1920, 0, true)}, {2000, 100}, 1, {80, 100}},
      {"a window on the display left of the primary one", {at(0, 0), at(1920, 0, true)}, {100, 100}, 1, {-1820, 100}},
      {"the primary display below another, at scale 2", {at(0, 0), at(0, 1080, true)}, {300, 1280}, 2, {150, 100}},
      {"at scale 1.5", {at(0, 0, true)}, {150, 75}, 1.5f, {100, 50}},
      {"none marked primary: the first display's corner", {at(1280, 0), at(0, 0)}, {1380, 40}, 1, {100, 40}},
      {"no display known: the desktop's corner", {}, {-20, 30}, 1, {-20, 30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const el::Point p = in_points(c.window, primary_corner(c.displays), c.scale);
    EXPECT_EQ(p, c.heard) << p.x << ", " << p.y;
  }
}

}  // namespace
}  // namespace kelp::windows::screen_origin
