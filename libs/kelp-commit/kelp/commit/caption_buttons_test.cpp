/*
 * Checks the caption buttons as element trees, without a window or a renderer. A button is built
 * from its kind, a CaptionState, a colour, a size and a device scale, and its strokes, style,
 * paint and handlers are read back. The geometry tests go through the scale to get from the points
 * of the elements to the whole device pixels the icons are specified in. The later tests cover the
 * colours per pointer state, the request a press leaves in the transaction, and the buttons the
 * bar holds.
 */
#include "kelp/commit/caption_buttons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <variant>
#include <vector>

#include "kelp/el/paint.h"
#include "kelp/runtime/tx.h"

namespace kelp::commit {
namespace {

using runtime::CaptionButton;
using runtime::CaptionPointer;
using runtime::CaptionState;

constexpr el::Color kWhite{1, 1, 1, 1};
// Four different channels and an alpha below 1, so that a swapped channel, or an alpha replaced
// instead of multiplied, shows in the colours expected below.
constexpr el::Color kFg{0.2f, 0.4f, 0.6f, 0.8f};

// Reads the icon from the button's first child. An icon without a decoration or shape gives an
// empty list, so callers check the count or use at(); an item that is not a stroke makes std::get
// throw.
std::vector<el::Stroke> strokes_of(const el::El& button) {
  const el::El& icon = button.children().at(0);
  std::vector<el::Stroke> out;
  if (!icon.decoration() || !icon.decoration()->shape) return out;
  for (const el::ShapeItem& item : icon.decoration()->shape->items) out.push_back(std::get<el::Stroke>(item));
  return out;
}

TEST(CaptionButtons, IconGridFollowsTheDeviceScale) {
  struct Case {
    float scale;
    float size, stroke, radius, offset;  // device pixels
  };
  // The measures are whole pixels at each scale: at 1.5 the stroke is 2 pixels, which is 2 / 1.5 =
  // 1.33 points in the element.
  for (const Case c : {Case{1, 10, 1, 1, 2}, Case{1.5f, 15, 2, 2, 3}, Case{2, 20, 2, 3, 4}}) {
    const CaptionState state{};
    // Close: two strokes corner to corner of the icon box, 1.05 × the stroke width.
    const el::El close = caption_buttons(CaptionButton::close, state, kFg, 46, 46, c.scale);
    const std::vector<el::Stroke> x = strokes_of(close);
    // A wrong count ends the whole test, the remaining scales included, because the lines below
    // index both strokes.
    ASSERT_EQ(x.size(), 2u) << c.scale;
    EXPECT_FLOAT_EQ(x[0].width, 1.05f * c.stroke / c.scale) << c.scale;
    EXPECT_EQ(x[0].points.back(), (el::Point{c.size / c.scale, c.size / c.scale})) << c.scale;
    EXPECT_EQ(x[1].points.front(), (el::Point{c.size / c.scale, 0})) << c.scale;
    // Minimize: the bar from (0, floor(S / 2)) to (S, floor(S / 2) + T).
    const std::vector<el::Stroke> bar =
        strokes_of(caption_buttons(CaptionButton::minimize, state, kFg, 46, 46, c.scale));
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_FLOAT_EQ(bar[0].width, c.stroke / c.scale);
    // A stroke is described by its centre line, half the thickness below the bar's top edge. At
    // scale 1.5 the bar starts at floor(15 / 2) = 7 and is 2 thick, so its centre is at 8 pixels.
    const float m = std::floor(c.size / 2);
    EXPECT_FLOAT_EQ(bar[0].points[0].y * c.scale, m + c.stroke / 2) << c.scale;
    // Maximize: one closed rounded square; its first arc starts at 180° from
    // the top-left corner's centre (h + R, h + R).
    const std::vector<el::Stroke> square =
        strokes_of(caption_buttons(CaptionButton::maximize, state, kFg, 46, 46, c.scale));
    ASSERT_EQ(square.size(), 1u);
    EXPECT_TRUE(square[0].closed);
    // The outline is inset by half the stroke, so that the stroke's outer edge meets the icon box.
    // At scale 2, h = 1 and R = 3 put the first point at (1, 4) pixels.
    const float h = c.stroke / 2;
    EXPECT_NEAR(square[0].points[0].x * c.scale, h, 1e-4f) << c.scale;
    EXPECT_NEAR(square[0].points[0].y * c.scale, h + c.radius, 1e-4f) << c.scale;
    // Restore: the front square closed, the back one an open stroke, moved by O.
    CaptionState maximized = state;
    // The button kind stays `maximize`; this flag alone turns the icon and the label into Restore.
    maximized.maximized = true;
    const el::El restore = caption_buttons(CaptionButton::maximize, maximized, kFg, 46, 46, c.scale);
    EXPECT_EQ(restore.label(), "Restore");
    const std::vector<el::Stroke> two = strokes_of(restore);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_TRUE(two[0].closed);
    EXPECT_FALSE(two[1].closed);
    // The front square starts O lower than the maximize square: at scale 2, 4 + 1 + 3 = 8 pixels.
    EXPECT_NEAR(two[0].points[0].y * c.scale, c.offset + h + c.radius, 1e-4f) << c.scale;
    // The back square is drawn just where the front one leaves it visible: above the front's top
    // edge or right of its right edge. At scale 1 that means y < 2 or x > 8 pixels.
    for (const el::Point p : two[1].points)
      EXPECT_TRUE(p.y * c.scale < c.offset || p.x * c.scale > c.size - c.offset) << c.scale;
  }
}

TEST(CaptionButtons, IconSitsInTheMiddleOfTheButtonOnWholePixels) {
  using box_layout::Length;
  // When the free space is odd, the left gap gets the smaller half: (91 - 20) / 2 = 35.5 becomes
  // 35 pixels, or 17.5 points at scale 2. An icon starting at half a pixel would have blurred
  // edges.
  struct Case {
    float width, scale;
    float left, top;  // points
  } cases[] = {
      {46, 1, 18, 18},           // 46 pixels: the 10-pixel icon at (18, 18)
      {45.5f, 2, 17.5f, 18},     // 91 × 92 pixels: the 20-pixel icon at (35, 36) pixels
      {46, 1.5f, 18, 18},        // 69 pixels: the 15-pixel icon at 27 pixels
  };
  for (const Case& c : cases) {
    const el::El b = caption_buttons(CaptionButton::close, {}, kFg, c.width, 46, c.scale);
    const box_layout::Style icon = b.children().at(0).style().expand();
    EXPECT_EQ(icon.inset.left, Length::points(c.left)) << c.width << " at " << c.scale;
    EXPECT_EQ(icon.inset.top, Length::points(c.top)) << c.width << " at " << c.scale;
    EXPECT_EQ(icon.size.width, Length::points(std::round(10 * c.scale) / c.scale)) << c.scale;
  }
}

TEST(CaptionButtons, LooksAndPressesFollowTheCaptionState) {
  const el::Color red_hover{0.8075f, 0.0058f, 0.0169f, 1.0f};
  const el::Color red_press{0.8075f, 0.0058f, 0.0169f, 152.0f / 255.0f};
  const el::Color clear{0, 0, 0, 0};
  // A highlight needs both a pointer phase and a target equal to the button's own kind. Close uses
  // fixed colours, while the others scale the alpha of kFg: 0.8 × 26 / 255 ≈ 0.082 when hovered,
  // 0.8 × 0.2 = 0.16 when pressed, and 0.8 × 92 / 255 ≈ 0.29 for a disabled icon.
  struct Case {
    const char* name;
    CaptionButton kind;
    CaptionState state;
    el::Color background, icon;
    bool pressable;
  } cases[] = {
      {"close hovered", CaptionButton::close, {.pointer = CaptionPointer::hovered, .target = CaptionButton::close},
       red_hover, kWhite, true},
      {"close pressed", CaptionButton::close, {.pointer = CaptionPointer::pressed, .target = CaptionButton::close},
       red_press, kWhite, true},
      {"close, another hovered", CaptionButton::close,
       {.pointer = CaptionPointer::hovered, .target = CaptionButton::minimize}, clear, kFg, true},
      {"minimize hovered", CaptionButton::minimize,
       {.pointer = CaptionPointer::hovered, .target = CaptionButton::minimize},
       {kFg.r, kFg.g, kFg.b, kFg.a * (26.0f / 255.0f)}, kFg, true},
      {"maximize pressed", CaptionButton::maximize,
       {.pointer = CaptionPointer::pressed, .target = CaptionButton::maximize}, {kFg.r, kFg.g, kFg.b, kFg.a * 0.2f},
       kFg, true},
      {"phase 2 lights nothing", CaptionButton::minimize,
       {.pointer = CaptionPointer::released, .target = CaptionButton::minimize}, clear, kFg, true},
      {"maximize disabled and hovered", CaptionButton::maximize,
       {.pointer = CaptionPointer::hovered, .target = CaptionButton::maximize, .can_maximize = false}, clear,
       {kFg.r, kFg.g, kFg.b, kFg.a * (92.0f / 255.0f)}, false},
  };
  for (const Case& c : cases) {
    const el::El b = caption_buttons(c.kind, c.state, kFg, 46, 46, 1);
    EXPECT_EQ(b.role(), "button") << c.name;
    EXPECT_EQ(b.paint().background, c.background) << c.name;
    EXPECT_EQ(strokes_of(b).at(0).color, c.icon) << c.name;
    // A disabled button carries no press handler at all, besides reporting itself disabled.
    EXPECT_EQ(static_cast<bool>(b.handlers().on_press), c.pressable) << c.name;
    EXPECT_EQ(b.disabled(), !c.pressable) << c.name;
  }
}

TEST(CaptionButtons, APressAsksTheWindow) {
  struct Case {
    CaptionButton kind;
    runtime::WindowOperations before, after;
  } cases[] = {
      {CaptionButton::minimize, {}, {.minimize = true}},
      {CaptionButton::maximize, {}, {.toggle_maximize = true}},
      {CaptionButton::close, {}, {.close = runtime::CloseRequest::close}},
      {CaptionButton::close, {.close = runtime::CloseRequest::exit}, {.close = runtime::CloseRequest::exit}},
  };
  // The handlers are called with a state, although the expected requests do not depend on its
  // value.
  int state = 0;
  const el::HandlerStates states{.primary = el::StateRef::of(state)};
  for (const Case& c : cases) {
    const el::El b = caption_buttons(c.kind, {}, kFg, 46, 46, 1);
    el::Tx tx;
    // An earlier request is put in first. The last row shows the precedence: an exit already asked
    // for is not weakened to a close.
    tx.window_operations = c.before;
    b.handlers().on_press(states, tx);
    // Comparing the whole record also catches a button that sets a second request besides its own.
    EXPECT_EQ(tx.window_operations, c.after) << static_cast<int>(c.kind);
  }
}

TEST(CaptionButtons, TheBarShowsOnlyCloseWhenNothingElseIsPossible) {
  struct Case {
    bool minimize, maximize;
    std::vector<CaptionButton> kinds;
  } cases[] = {
      {true, true, {CaptionButton::minimize, CaptionButton::maximize, CaptionButton::close}},
      {false, true, {CaptionButton::minimize, CaptionButton::maximize, CaptionButton::close}},
      {false, false, {CaptionButton::close}},
  };
  // Minimize and maximize appear together: the second row can only maximize and still has both,
  // and close stands alone once neither is possible.
  for (const Case& c : cases) {
    const CaptionState s{.can_minimize = c.minimize, .can_maximize = c.maximize};
    EXPECT_EQ(caption_kinds(s), c.kinds);
    const std::vector<el::El> bar = caption_bar(s, true, 1)({.width = 300, .height = 46});
    ASSERT_EQ(bar.size(), c.kinds.size());
    EXPECT_EQ(bar.back().key(), "kelp-caption-close");
  }
}

}  // namespace
}  // namespace kelp::commit
