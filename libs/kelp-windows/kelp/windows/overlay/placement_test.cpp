/*
 * Checks the placement functions with tables of cases that give the input and the exact result
 * expected. Each table is walked by a loop that puts the case's name in the failure trace. The
 * displays and monitors are built in memory, so no window system is needed, and most expected
 * numbers can be worked out by hand from the size, insets and scale in the same row. The rows
 * concentrate on fallbacks, rounding direction and clamping, where a small change in the
 * arithmetic would show.
 */
#include "kelp/windows/overlay/placement.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kelp::windows::overlay {
namespace {

// The dictation pill: 440 x 112 points, centred, 28 points above the bottom.
const Declared kPill{.width = 440, .height = 112, .anchored = {.h = HEdge::Centre, .v = VEdge::Bottom, .inset1 = 28, .inset2 = 0}};

// The id is derived from the identity, so OnDisplay{3} and ById{"out-3"} name the same display.
// The CRTC stays empty unless a test sets it.
Display display(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h, double scale, bool primary = false,
                std::uint64_t identity = 0) {
  return {.x = x, .y = y, .width = w, .height = h, .scale = scale, .primary = primary, .identity = identity,
          .id = "out-" + std::to_string(identity)};
}

// On X11 a display named by a RandR output (its decimal id) is the one the
// output's CRTC drives; the server's answer about the CRTC is the third column.
TEST(OverlayPlacement, AChoiceByOutputBecomesTheDisplayItsCrtcDrives) {
  // The first display is the primary one, so index 1 can only come from a match and index 0 is
  // what the fallback gives.
  std::vector<Display> two = {display(0, 0, 1920, 1080, 1, true, 11), display(1920, 0, 1280, 1024, 1, false, 12)};
  two[0].crtc = 63;
  two[1].crtc = 64;
  struct Case {
    const char* name;
    DisplayChoice choice;
    std::optional<std::uint32_t> crtc;  // what the server says drives the output
    std::optional<std::uint32_t> output;
    // The index place should give after the choice was resolved, without a pointer.
    std::size_t placed;
  };
  // For "71" the CRTC 64 leads to the second display. CRTC 99 drives neither, so "73" stays a ById
  // that matches no id and falls to the primary. "out-12" is not a number, yet it still reaches
  // index 1 because place matches it as a display id.
  const Case cases[] = {
      {"an output driven by the second display's CRTC", ById{"71"}, 64, 71, 1},
      {"an output that no CRTC drives falls back to the primary", ById{"72"}, std::nullopt, 72, 0},
      {"a CRTC that drives none of the displays", ById{"73"}, 99, 73, 0},
      {"a display name is no output", ById{"out-12"}, 64, std::nullopt, 1},
      {"a sign is no output", ById{"-71"}, 64, std::nullopt, 0},
      {"an id beyond 32 bits is no output", ById{"4294967296"}, 64, std::nullopt, 0},
      {"other choices name no output", Primary{}, 64, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(named_output(c.choice), c.output);
    // Resolving only when an output was named matters, because resolve_output goes by the CRTC and
    // does not check the choice: "-71" with CRTC 64 would otherwise land on index 1 instead of 0.
    const DisplayChoice resolved = c.output ? resolve_output(two, c.choice, c.crtc) : c.choice;
    EXPECT_EQ(place(two, resolved, std::nullopt), c.placed);
  }
}

TEST(OverlayPlacement, ChoosesTheDisplay) {
  // Side by side these cover x from -1280 to 0, 0 to 1920 and 1920 to 4480. The primary is at
  // index 1, so falling back to the primary can be told from falling back to the first.
  const std::vector<Display> three = {display(0, 0, 1920, 1080, 1, false, 1), display(1920, 0, 2560, 1600, 2, true, 2),
                                      display(-1280, 0, 1280, 1024, 1, false, 3)};
  const std::vector<Display> no_primary = {display(0, 0, 100, 100, 1, false, 7), display(100, 0, 100, 100, 1, false, 8)};
  struct Case {
    const char* name;
    // A pointer to one of the vectors above, which have to outlive the table.
    const std::vector<Display>* displays;
    DisplayChoice choice;
    std::optional<PointerPosition> pointer;
    std::optional<std::size_t> expected;
  };
  const std::vector<Display> none;
  // An empty pair of braces in the fourth column means no pointer. At x = 1920 the first display
  // has already ended and the second begins, so the answer is index 1. OnDisplay{9} matches
  // nothing, and the pointer at (10, 10) then picks index 0.
  const std::vector<Case> cases = {
      {"primary", &three, Primary{}, {}, 1},
      {"under the pointer", &three, UnderPointer{}, PointerPosition{-5, 10}, 2},
      {"a right edge belongs to the next display", &three, UnderPointer{}, PointerPosition{1920, 0}, 1},
      {"no pointer: primary", &three, UnderPointer{}, {}, 1},
      {"no pointer, no primary: first", &no_primary, UnderPointer{}, {}, 0},
      {"a named display wins over the pointer", &three, OnDisplay{3}, PointerPosition{10, 10}, 2},
      {"by identifier", &three, ById{"out-1"}, {}, 0},
      {"an unplugged display falls back to the pointer", &three, OnDisplay{9}, PointerPosition{10, 10}, 0},
      {"then to the primary", &three, ById{"gone"}, {}, 1},
      {"no displays", &none, Primary{}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(place(*c.displays, c.choice, c.pointer), c.expected);
  }
  // The numbers passed as current are identities while the results are indexes: from identity 1,
  // the pointer at x = -5 leads to index 2, whose identity is 3.
  EXPECT_EQ(display_to_follow(three, 1, {-5, 10}), std::optional<std::size_t>(2));
  EXPECT_EQ(display_to_follow(three, 3, {-5, 10}), std::nullopt);  // already there
  // Left of the leftmost display, which starts at -1280, so there is nothing to move to.
  EXPECT_EQ(display_to_follow(three, 3, {-5000, 10}), std::nullopt);
}

TEST(OverlayPlacement, FitsTheSize) {
  const Display d = display(0, 0, 2560, 1600, 2);
  // The declared size is already in points, so the display's scale of 2 leaves it alone; only the
  // fill below is divided by it.
  EXPECT_EQ(fitted_size(d, kPill, std::nullopt), (Size{440, 112}));
  EXPECT_EQ(fitted_size(d, kPill, PositionMode{Fill{}}), (Size{1280, 800}));
  // Width and height are raised independently: 0.5 becomes 1 and 300 stays.
  EXPECT_EQ(fitted_size(d, kPill, PositionMode{Frame{10, 10, 0.5f, 300}}), (Size{1, 300}));
  EXPECT_EQ(fitted_size(d, {.width = 0, .height = 0}, std::nullopt), (Size{1, 1}));
}

TEST(OverlayPlacement, WindowPositions) {
  struct Case {
    const char* name;
    Display display;
    Size size;
    Declared declared;
    std::optional<PositionMode> mode;
    WindowPosition expected;
  };
  // An odd width on an even display leaves half a pixel to round.
  const Declared odd{.width = 7, .height = 10, .anchored = {.h = HEdge::Centre, .v = VEdge::Top}};
  // At scale 2 the pill is 880 x 224 pixels with an inset of 56, so x = (2560 - 880) / 2 = 840 and
  // y = 1600 - 56 - 224 = 1320. At scale 1.5 an inset of 3 is 4.5 pixels and rounds to 5. In the
  // centred Anchored row, the inset of 99 has no effect.
  const std::vector<Case> cases = {
      {"the pill at scale 1", display(0, 0, 1920, 1080, 1), {440, 112}, kPill, {}, {740, 940}},
      {"the pill at scale 2, in device pixels", display(0, 0, 2560, 1600, 2), {440, 112}, kPill, {}, {840, 1320}},
      {"an odd centre difference rounds toward zero", display(0, 0, 14, 100, 1), {7, 10}, odd, {}, {3, 0}},
      {"a display's origin is added", display(1920, 50, 1920, 1080, 1), {440, 112}, kPill, {}, {2660, 990}},
      {"start and top with insets", display(0, 0, 1000, 800, 1.5), {100, 50},
       {.width = 100, .height = 50, .anchored = {.h = HEdge::Start, .v = VEdge::Top, .inset1 = 10, .inset2 = 3}}, {},
       {5, 15}},
      {"end edge", display(0, 0, 1000, 800, 1), {100, 50},
       {.width = 100, .height = 50, .anchored = {.h = HEdge::End, .v = VEdge::Bottom, .inset1 = 10, .inset2 = 3}}, {},
       {897, 740}},
      {"anchored mode computes in points", display(0, 0, 1001, 800, 2), {100, 50}, kPill,
       PositionMode{Anchored{.h = HEdge::Centre, .v = VEdge::Top, .inset1 = 4, .inset2 = 99}}, {401, 8}},
      {"anchored mode raises the size to one point", display(0, 0, 100, 100, 1), {0, 0}, kPill,
       PositionMode{Anchored{.h = HEdge::End, .v = VEdge::Bottom}}, {99, 99}},
      {"frame", display(10, 20, 1000, 800, 2), {5, 5}, kPill, PositionMode{Frame{.x = 1.25f, .y = 3}}, {13, 26}},
      {"fill", display(-1280, 7, 1280, 1024, 1), {5, 5}, kPill, PositionMode{Fill{}}, {-1280, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(window_position(c.display, c.size, c.declared, c.mode), c.expected);
  }
}

TEST(OverlayPlacement, LayerSurfaceForm) {
  struct Case {
    const char* name;
    Size size;
    std::optional<PositionMode> mode;
    LayerPlacement expected;
  };
  // Sizes round up, but margins round to the nearest with halves away from zero, so 2.5 gives 3
  // and -2.5 gives -3. The frame row passes a size of 1 x 1 that is ignored: its own height of
  // 30.2 becomes 31 and its zero width becomes 1.
  const std::vector<Case> cases = {
      {"the pill", {440, 112}, {}, {.width = 440, .height = 112, .anchor = 2, .margin_bottom = 28}},
      {"sizes round up", {440.2f, 111.5f}, {}, {.width = 441, .height = 112, .anchor = 2, .margin_bottom = 28}},
      {"start and top", {10, 10}, PositionMode{Anchored{.h = HEdge::Start, .v = VEdge::Top, .inset1 = 2.5f, .inset2 = 1.4f}},
       {.width = 10, .height = 10, .anchor = 1 | 4, .margin_top = 3, .margin_left = 1}},
      {"end", {10, 10}, PositionMode{Anchored{.h = HEdge::End, .v = VEdge::Bottom, .inset1 = -2.5f, .inset2 = 6}},
       {.width = 10, .height = 10, .anchor = 2 | 8, .margin_right = 6, .margin_bottom = -3}},
      {"a negative size is none", {-4, 10}, PositionMode{Anchored{.h = HEdge::Centre, .v = VEdge::Top}},
       {.width = 0, .height = 10, .anchor = 1}},
      {"frame", {1, 1}, PositionMode{Frame{.x = 12.5f, .y = 7.4f, .width = 0, .height = 30.2f}},
       {.width = 1, .height = 31, .anchor = 5, .margin_top = 7, .margin_left = 13}},
      {"fill", {300, 300}, PositionMode{Fill{}}, {.width = 0, .height = 0, .anchor = 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(layer_placement(c.size, kPill, c.mode), c.expected);
  }
}

TEST(OverlayPlacement, X11Form) {
  // The primary monitor is second and starts at x = 1920, so a result on it also shows that the
  // origin was added.
  const std::vector<Monitor> monitors = {{.x = 0, .y = 0, .width = 1920, .height = 1080},
                                         {.x = 1920, .y = 0, .width = 3840, .height = 2160, .primary = true}};
  struct Case {
    const char* name;
    DisplayChoice choice;
    std::optional<PointerPosition> pointer;
    float scale;
    Size size;
    std::optional<PositionMode> mode;
    X11Geometry expected;
  };
  // On the primary, x = 1920 + (3840 - 440) / 2 = 3620 and y = 2160 - 112 - 28 = 2020. At scale 2
  // the first monitor is 960 x 540 points, the offset is (260, 400) and doubling gives (520, 800).
  // OnDisplay{1} gets the primary although the pointer is on the other monitor.
  const std::vector<Case> cases = {
      {"the pill on the primary monitor", Primary{}, {}, 1, {440, 112}, {}, {.x = 3620, .y = 2020, .width = 440, .height = 112}},
      {"under the pointer", UnderPointer{}, PointerPosition{5, 5}, 1, {440, 112}, {}, {.x = 740, .y = 940, .width = 440, .height = 112}},
      {"a named display is not looked at", OnDisplay{1}, PointerPosition{5, 5}, 1, {440, 112}, {},
       {.x = 3620, .y = 2020, .width = 440, .height = 112}},
      {"at scale 2", UnderPointer{}, PointerPosition{5, 5}, 2, {440, 112}, {}, {.x = 520, .y = 800, .width = 880, .height = 224}},
      {"fill", Primary{}, {}, 2, {1, 1}, PositionMode{Fill{}}, {.x = 1920, .y = 0, .width = 3840, .height = 2160}},
      {"a far position is clamped and a zero size becomes one", Primary{}, {}, 1, {1, 1},
       PositionMode{Frame{.x = 40000, .y = -40000, .width = 0, .height = 0}},
       {.x = 32767, .y = -32768, .width = 1, .height = 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(x11_geometry(monitors, c.choice, c.pointer, c.scale, c.size, kPill, c.mode), c.expected);
  }
  // Without monitors there is no first one to fall back to, so the result is none.
  EXPECT_EQ(x11_geometry({}, Primary{}, {}, 1, {440, 112}, kPill, std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace kelp::windows::overlay
