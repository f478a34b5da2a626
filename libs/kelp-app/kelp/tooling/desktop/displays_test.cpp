/*
 * Checks how the virtual displays are read from a script and how points and pixels are mapped on
 * them. Scripts pass through json_of and then parse, which yields a layout or one exact message.
 * The remaining tests build displays by hand and feed them to headless_displays and at_point, so
 * they do not depend on parsing. Sizes and positions of displays are in points, while headless
 * output and DevicePoint are in pixels.
 */
#include "kelp/tooling/desktop/displays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "json/reader.h"

namespace kelp::desktop::displays {
namespace {

// Text that is not valid JSON marks the test as failed but still returns a default Value, so the
// caller goes on and can report more.
json::Value json_of(std::string_view text) {
  auto v = json::read_document(text, [](json::Reader& r) { return json::Value::from_json(r); });
  EXPECT_TRUE(v) << text;
  return v ? *v : json::Value();
}

TEST(VirtualDisplays, TheDefaultDisplayIsAFullHdScreenAtTheRunsScale) {
  // One script is a bare event list and the other an object without "displays"; both must fall
  // back to the default. At scale 2 the 1920 x 1080 pixels become 960 x 540 points.
  for (const char* script : {R"([{"x":5,"y":5}])", R"({"events":[]})"}) {
    const json::Value v = json_of(script);
    const auto layout = parse(&v, std::nullopt, 2);
    ASSERT_TRUE(layout) << script;
    EXPECT_FALSE(layout->pointer);
    EXPECT_EQ(layout->displays, (std::vector<VirtualDisplay>{{.width = 960, .height = 540, .scale = 2, .id = 1, .primary = true}}));
  }
  // A null script is accepted, and the given size is already in points: 800 stays 800 and is not
  // divided by the scale.
  const auto sized = parse(nullptr, SizePoints{800, 600}, 2);
  ASSERT_TRUE(sized);
  EXPECT_EQ(sized->displays.front().width, 800);
}

TEST(VirtualDisplays, ScriptDisplaysIdsPrimariesAndThePointer) {
  // Covers lenient fields. The id "x" is no number and gives 1, 4294967301 is 2^32 + 5 and keeps
  // its low 32 bits, 5, and 3.0 counts as 3. A missing or null scale takes the 1.5 passed to
  // parse.
  const json::Value v = json_of(R"({"displays":[
      {"frame":[0,0,1440,900],"scale":2,"id":"x"},
      {"frame":[1440,0,1920,1080],"id":4294967301,"primary":true},
      {"frame":[-10,0,5,5],"id":3.0,"primary":true,"scale":null}],
      "pointer":[1500,20.5]})");
  const auto layout = parse(&v, std::nullopt, 1.5);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->displays,
            (std::vector<VirtualDisplay>{{.x = 0, .y = 0, .width = 1440, .height = 900, .scale = 2, .id = 1},
                                         {.x = 1440, .width = 1920, .height = 1080, .scale = 1.5, .id = 5, .primary = true},
                                         {.x = -10, .width = 5, .height = 5, .scale = 1.5, .id = 3, .primary = true}}));
  EXPECT_EQ(layout->pointer, (GlobalPoint{1500, 20.5}));
  // The first of two primaries is the primary display.
  EXPECT_EQ(primary(*layout).id, 5u);
}

// Messages are compared whole, so a change of wording fails here. Display numbers count from 0: in
// the third case the second entry has zero width and is reported as display 1.
TEST(VirtualDisplays, EveryMessage) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {R"({"displays":{}})", R"(script: "displays" must be an array)"},
      {R"({"displays":[]})", R"(script: "displays" is empty)"},
      {R"({"displays":[{"frame":[0,0,10,10]},{"frame":[0,0,0,10]}]})", R"(script: display 1 needs "frame": [x, y, width, height])"},
      {R"({"displays":[{"frame":[0,0,10,10,1]}]})", R"(script: display 0 needs "frame": [x, y, width, height])"},
      {R"({"displays":[{"frame":[0,0,10,10],"scale":0}]})", R"(script: display 0 "scale" must be a number above 0)"},
      {R"({"displays":[{"frame":[0,0,10,10],"scale":"2"}]})", R"(script: display 0 "scale" must be a number above 0)"},
      // A bad display is told before a bad pointer.
      {R"({"pointer":[1],"displays":[{"frame":[0,0,10,10],"scale":-1}]})", R"(script: display 0 "scale" must be a number above 0)"},
      {R"({"pointer":[1,"2"]})", R"(script: "pointer" must be [x, y])"},
  };
  for (const auto& c : cases) {
    const json::Value v = json_of(c.script);
    const auto layout = parse(&v, std::nullopt, 2);
    ASSERT_FALSE(layout) << c.script;
    EXPECT_EQ(layout.error(), c.message);
  }
}

TEST(VirtualDisplays, HeadlessDisplaysRoundAndSaturate) {
  // Positions and sizes are multiplied by the scale, then rounded with halves going away from
  // zero: -0.5 gives -1 and 0.5 gives 1. Values out of range stop at the integer limits: a width
  // of 1e10 at scale 2 gives 4294967295, a height of -5 gives 0, and NaN gives 0.
  const std::vector<VirtualDisplay> displays = {
      {.x = -0.5, .y = 0.5, .width = 1280, .height = 800, .scale = 1, .primary = true},
      {.x = 1280, .y = 0, .width = 1e10, .height = -5, .scale = 2},
      {.x = 1e12, .y = std::nan(""), .width = 10.25, .height = 10.75, .scale = 2},
  };
  const std::vector<HeadlessDisplay> out = headless_displays(displays);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].name, "headless");
  EXPECT_FALSE(out[0].extra);
  EXPECT_EQ(out[0].x, -1);
  EXPECT_EQ(out[0].y, 1);
  EXPECT_EQ(out[0].width, 1280u);
  EXPECT_TRUE(out[0].primary);
  EXPECT_EQ(out[1].x, 2560);
  EXPECT_EQ(out[1].width, 4294967295u);
  EXPECT_EQ(out[1].height, 0u);
  EXPECT_EQ(out[1].scale, 2.0);
  EXPECT_FALSE(out[1].primary);
  EXPECT_EQ(out[2].x, INT32_MAX);
  EXPECT_EQ(out[2].y, 0);
  EXPECT_EQ(out[2].width, 21u);  // 20.5 rounds away from zero
  EXPECT_EQ(out[2].height, 22u);
}

// A (0, 0, 1440 x 900 at scale 2) and B (1440, 0, 1920 x 1080 at scale 1,
// the primary one): A's pixel rectangle reaches over B's.
TEST(VirtualDisplays, TheDisplayAtAPointPrefersOneThatHoldsItInPixelsAndInPoints) {
  // In pixels A covers 0 to 2880 by 0 to 1800, and B covers 1440 to 3360 by 0 to 1080. So (2000,
  // 100) lies in both, but as points it is beyond A's 1440 and B wins. (2000, 1500) is below B,
  // which leaves A. At x = 3360 B has ended, and the primary is the fallback.
  const DisplayLayout layout{.displays = {{.x = 0, .y = 0, .width = 1440, .height = 900, .scale = 2, .id = 1},
                                          {.x = 1440, .y = 0, .width = 1920, .height = 1080, .scale = 1, .id = 2,
                                           .primary = true}}};
  const struct {
    const char* name;
    std::optional<DevicePoint> at;
    std::uint32_t display;
    GlobalPoint points;
  } cases[] = {
      {"in A's pixels only and in both of B's rectangles", DevicePoint{2000, 100}, 2, {2000, 100}},
      {"in both of A's", DevicePoint{1000, 100}, 1, {500, 50}},
      {"in A's pixels only: A", DevicePoint{2000, 1500}, 1, {1000, 750}},
      {"the left and top edges hold", DevicePoint{0, 0}, 1, {0, 0}},
      {"the right edge of B does not", DevicePoint{3360, 10}, 2, {3360, 10}},
      {"on no display: the primary", DevicePoint{-1, 5}, 2, {-1, 5}},
      {"no point: the primary", std::nullopt, 2, {}},
  };
  for (const auto& c : cases) {
    const VirtualDisplay& d = at_point(layout, c.at);
    EXPECT_EQ(d.id, c.display) << c.name;
    if (!c.at) continue;
    // The point in the display's points lands on the same device pixel.
    const DevicePoint back = to_device(d, c.points);
    EXPECT_EQ(back.x, c.at->x) << c.name;
    EXPECT_EQ(back.y, c.at->y) << c.name;
  }
}

}  // namespace
}  // namespace kelp::desktop::displays
