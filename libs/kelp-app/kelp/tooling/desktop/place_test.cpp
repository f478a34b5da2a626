/*
 * Checks where place puts a window on a layout of three displays, and the text of the line that
 * reports it. The placement table pairs a request and the window's own size with the expected
 * frame in global points. The line test needs no layout and compares whole strings, numbers that
 * are not finite included.
 */
#include <gtest/gtest.h>

#include "kelp/tooling/desktop/displays.h"
#include "kelp/tooling/desktop/placed_line.h"

namespace kelp::desktop::displays {
namespace {

// A at (0, 0, 1440 x 900), B at (1440, 0, 1920 x 1080) marked primary, C
// sharing A's id.
DisplayLayout two_screens(std::optional<GlobalPoint> pointer) {
  // C lies below A at y = 900, so a lookup of id 7 that took the last match instead of the first
  // would show up at once as a different x and y.
  return {.pointer = pointer,
          .displays = {{.x = 0, .y = 0, .width = 1440, .height = 900, .scale = 2, .id = 7},
                       {.x = 1440, .y = 0, .width = 1920, .height = 1080, .scale = 1, .id = 2, .primary = true},
                       {.x = 0, .y = 900, .width = 100, .height = 100, .scale = 1, .id = 7}}};
}

// Without a position the window is centred across the display and put at its top: on B, (1920 -
// 800) / 2 = 560 is added to B's x of 1440. Insets are measured inwards from the anchored edge, so
// End with 12 gives 1440 + 1920 - 440 - 12 = 2908.
TEST(WindowPlacement, DisplayChoiceAndPositionModes) {
  const struct {
    const char* name;
    std::optional<GlobalPoint> pointer;
    Placement request;
    // The window's own size. FrameIn and Fill replace it, as the "fill" case shows with 5 x 5
    // becoming 1920 x 1080.
    float w, h;
    // No side comes out below 1. The 0 x 0 window is first raised to 1 x 1 and then centred, hence
    // (1920 - 1) / 2 = 959.5.
    Placed placed;
  } cases[] = {
      {"primary, no position: centred at the top", std::nullopt, {}, 800, 600,
       {.display = 2, .x = 1440 + 560, .y = 0, .width = 800, .height = 600}},
      {"under the pointer", GlobalPoint{10, 10}, {.display = UnderPointer{}}, 400, 300,
       {.display = 7, .x = 520, .y = 0, .width = 400, .height = 300}},
      {"under no pointer", std::nullopt, {.display = UnderPointer{}}, 400, 300,
       {.display = 2, .x = 1440 + 760, .y = 0, .width = 400, .height = 300}},
      {"pointer on no display", GlobalPoint{-5, -5}, {.display = UnderPointer{}}, 400, 300,
       {.display = 2, .x = 1440 + 760, .y = 0, .width = 400, .height = 300}},
      {"by a shared id: the first", std::nullopt, {.display = ById{7}}, 100, 100,
       {.display = 7, .x = 670, .y = 0, .width = 100, .height = 100}},
      {"by an unknown id", std::nullopt, {.display = OnDisplay{99}}, 100, 100,
       {.display = 2, .x = 1440 + 910, .y = 0, .width = 100, .height = 100}},
      {"anchored at the end and bottom", std::nullopt,
       {.position = Anchored{.h = HEdge::End, .v = VEdge::Bottom, .inset_v = 28, .inset_h = 12}}, 440, 112,
       {.display = 2, .x = 1440 + 1920 - 440 - 12, .y = 1080 - 112 - 28, .width = 440, .height = 112}},
      {"anchored at the start and top", std::nullopt,
       {.position = Anchored{.h = HEdge::Start, .v = VEdge::Top, .inset_v = 4, .inset_h = 9}}, 10, 10,
       {.display = 2, .x = 1440 + 9, .y = 4, .width = 10, .height = 10}},
      {"a frame keeps its fractions", std::nullopt,
       {.display = OnDisplay{7}, .position = FrameIn{.x = 10.5f, .y = 20.25f, .width = 0, .height = 50}}, 1, 1,
       {.display = 7, .x = 10.5f, .y = 20.25f, .width = 1, .height = 50}},
      {"fill", std::nullopt, {.position = Fill{}}, 5, 5,
       {.display = 2, .x = 1440, .y = 0, .width = 1920, .height = 1080}},
      {"a 0 x 0 window", std::nullopt, {}, 0, 0, {.display = 2, .x = 1440 + 959.5f, .y = 0, .width = 1, .height = 1}},
  };
  // The layout is built anew for each case because the pointer is part of it.
  for (const auto& c : cases) EXPECT_EQ(place(two_screens(c.pointer), c.request, c.w, c.h), c.placed) << c.name;
}

// Numbers keep the JSON writer's own form of a fraction ("800.0").
TEST(WindowPlacement, ThePlacedLineIsCompactJsonInKeyOrder) {
  // The display id is written as an integer, while the coordinates and the time keep a fraction.
  // "window" comes last only because the keys are sorted.
  const struct {
    Placed placed;
    double t;
    const char* line;
  } cases[] = {
      {{.display = 0, .x = 0, .y = 0, .width = 800, .height = 600}, 0,
       "kelp-placed {\"display\":0,\"frame\":[0.0,0.0,800.0,600.0],\"t\":0.0,\"window\":\"main\"}\n"},
      {{.display = 3, .x = std::numeric_limits<float>::infinity(), .y = 1.5f, .width = 2, .height = 3},
       std::numeric_limits<double>::quiet_NaN(),
       "kelp-placed {\"display\":3,\"frame\":[null,1.5,2.0,3.0],\"t\":null,\"window\":\"main\"}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(window::placed_line("main", c.placed, c.t), c.line);
}

}  // namespace
}  // namespace kelp::desktop::displays
