/*
 * Builds caption buttons as elements, with icons computed in whole device pixels and converted to
 * points at the end. caption_bar returns a builder that picks the kinds, snaps the button width
 * and places each button from the right edge. For each one caption_buttons combines the colours
 * from look_of with the strokes from icon_shape, both depending on the caption state. An enabled
 * button also gets a press handler that passes the request to the window's transaction. The scale
 * must be above zero, as pixel lengths are divided by it.
 */
#include "kelp/commit/caption_buttons.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "kelp/el/handlers.h"
#include "kelp/el/shape.h"

namespace kelp::commit {
namespace {

using runtime::CaptionButton;
using runtime::CaptionPointer;

// The alpha here is replaced in look_of by the hover or press alpha.
constexpr el::Color kCloseRed{0.8075f, 0.0058f, 0.0169f, 1.0f};
constexpr float kCloseHoverAlpha = 1.0f, kClosePressAlpha = 152.0f / 255.0f;
constexpr float kHoverShade = 26.0f / 255.0f, kPressShade = 51.0f / 255.0f;
constexpr float kDisabledShade = 92.0f / 255.0f;
constexpr int kArcSteps = 6;  // segments along each rounded corner

struct Kind {
  const char* key;
  const char* label;
};

// The key stays the same when the label turns from Maximize to Restore. Close leaves the switch,
// so the last return also covers it.
Kind kind_of(CaptionButton kind, bool maximized) {
  switch (kind) {
    case CaptionButton::minimize:
      return {"kelp-caption-minimize", "Minimize"};
    case CaptionButton::maximize:
      return {"kelp-caption-maximize", maximized ? "Restore" : "Maximize"};
    case CaptionButton::close:
      break;
  }
  return {"kelp-caption-close", "Close"};
}

bool enabled(CaptionButton kind, const runtime::CaptionState& s) {
  if (kind == CaptionButton::minimize) return s.can_minimize;
  if (kind == CaptionButton::maximize) return s.can_maximize;
  return true;
}

float nearest(float v) { return std::round(v); }  // halves away from zero

el::Color with_alpha_scaled(el::Color c, float factor) { return {c.r, c.g, c.b, c.a * factor}; }

struct Look {
  el::Color background{0, 0, 0, 0};
  el::Color icon;
};

// A disabled button never lights up, even as the pointer's target; it only gets a fainter icon.
// Close swaps the foreground for white on red, while the other kinds tint their background with
// the foreground itself.
Look look_of(CaptionButton kind, const runtime::CaptionState& s, el::Color fg, bool on) {
  const bool lit =
      on && s.target == kind && (s.pointer == CaptionPointer::pressed || s.pointer == CaptionPointer::hovered);
  const bool pressed = s.pointer == CaptionPointer::pressed;
  if (!lit) return {.icon = on ? fg : with_alpha_scaled(fg, kDisabledShade)};
  if (kind == CaptionButton::close) {
    el::Color red = kCloseRed;
    red.a = pressed ? kClosePressAlpha : kCloseHoverAlpha;
    return {.background = red, .icon = {1, 1, 1, 1}};
  }
  return {.background = with_alpha_scaled(fg, pressed ? kPressShade : kHoverShade), .icon = fg};
}

// The icon grid of one scale, in device pixels.
struct Grid {
  float s, size, stroke, half, radius, offset;
};

// At scale 1.5 the size is 15, the stroke 2, the radius 2 and the offset 3. The stroke is kept at
// 1 or more because a scale below 0.5 would round it to nothing.
Grid grid_of(float scale) {
  const float size = nearest(10 * scale);
  const float stroke = std::max(nearest(scale), 1.0f);
  return {.s = scale, .size = size, .stroke = stroke, .half = stroke / 2, .radius = std::floor(1.5f * scale),
          .offset = 2 * scale};
}

// A rounded square through four corners (top left, top right, bottom right,
// bottom left), each turned with quarter arcs starting at 180°, 270°, 0° and
// 90°; in device pixels.
std::vector<el::Point> rounded_square(float x0, float y0, float x1, float y1, float r) {
  // With y growing downwards, 180° to 270° runs from the left side up to the top, so the four arcs
  // follow one another clockwise and the straight sides come from joining them.
  const std::array<std::array<float, 3>, 4> corners{{{x0 + r, y0 + r, 180}, {x1 - r, y0 + r, 270},
                                                      {x1 - r, y1 - r, 0}, {x0 + r, y1 - r, 90}}};
  std::vector<el::Point> out;
  for (const auto& [cx, cy, start] : corners) {
    // Both ends of the arc are included, giving 7 points a corner and 28 in all.
    for (int i = 0; i <= kArcSteps; ++i) {
      const float a = (start + 90.0f * static_cast<float>(i) / kArcSteps) * std::numbers::pi_v<float> / 180.0f;
      out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
  }
  return out;
}

std::vector<el::Point> to_points(std::vector<el::Point> pixels, float s) {
  for (el::Point& p : pixels) p = {p.x / s, p.y / s};
  return pixels;
}

// A stroke of `width` device pixels through `pixels`, added in points.
el::Shape add_stroke(el::Shape shape, std::vector<el::Point> pixels, float width, bool closed, const Grid& g,
                     el::Color color) {
  return std::move(shape).stroke(to_points(std::move(pixels), g.s), closed, false, color, width / g.s);
}

// `g` and all coordinates here are in device pixels, with the origin at the icon's top left.
el::Shape icon_shape(CaptionButton kind, bool maximized, const Grid& g, el::Color color) {
  el::Shape out;
  const float S = g.size, T = g.stroke, h = g.half, R = g.radius, O = g.offset;
  switch (kind) {
    case CaptionButton::minimize: {
      // The filled bar from (0, m) to (S, m + T): a butt-capped line along its middle.
      const float m = std::floor(S / 2);
      // At scale 1, S is 10 and T is 1, so the line lies at 5.5 and fills exactly the pixel row
      // from 5 to 6.
      return add_stroke(std::move(out), {{0, m + T / 2}, {S, m + T / 2}}, T, false, g, color);
    }
    case CaptionButton::maximize:
      // Insetting the path by half a stroke puts the stroke's outer edge on 0 and S, on pixel
      // boundaries.
      if (!maximized) return add_stroke(std::move(out), rounded_square(h, h, S - h, S - h, R), T, true, g, color);
      out = add_stroke(std::move(out), rounded_square(h, O + h, S - O - h, S - h, R), T, true, g, color);
      {
        // Of the back square only what the front one does not cover.
        std::vector<el::Point> back;
        // At scale 1 this keeps points with y below 2 or x above 8. Only the bottom left corner
        // drops out, and as it comes last in the point order, the rest is one unbroken run from
        // top left to bottom right. The path is therefore left open; closing it would draw a line
        // across the front square.
        for (const el::Point p : rounded_square(O + h, h, S - h, S - O - h, R))
          if (p.y < O || p.x > S - O) back.push_back(p);
        return add_stroke(std::move(out), std::move(back), T, false, g, color);
      }
    case CaptionButton::close:
      out = add_stroke(std::move(out), {{0, 0}, {S, S}}, 1.05f * T, false, g, color);
      return add_stroke(std::move(out), {{S, 0}, {0, S}}, 1.05f * T, false, g, color);
  }
  return out;
}

void ask_window(CaptionButton kind, el::Tx& tx) {
  if (kind == CaptionButton::minimize) return tx.minimize();
  if (kind == CaptionButton::maximize) return tx.toggle_maximize();
  tx.close_window();
}

}  // namespace

el::El caption_buttons(CaptionButton kind, const runtime::CaptionState& state, el::Color foreground, float width,
                       float height, float scale) {
  const bool on = enabled(kind, state);
  const Look look = look_of(kind, state, foreground, on);
  const Kind k = kind_of(kind, state.maximized);
  const Grid g = grid_of(scale);
  const float W = nearest(width * scale), H = nearest(height * scale);
  // The floor keeps the icon's origin on a whole pixel when the spare room is odd: 33 pixels of
  // height around a 10 pixel icon give 11, not 11.5.
  const float x0 = std::floor((W - g.size) / 2), y0 = std::floor((H - g.size) / 2);
  el::El icon = el::El::group()
                    .absolute(x0 / scale, y0 / scale, std::nullopt, std::nullopt)
                    .size(g.size / scale, g.size / scale)
                    .shape(icon_shape(kind, state.maximized, g, look.icon));
  el::El button = el::El::group()
                      .key(k.key)
                      .label(k.label)
                      .role("button")
                      .size(width, height)
                      .background(look.background)
                      .element_flag(!on)
                      .interaction_flag(false)
                      .child(std::move(icon));
  // A disabled button gets no press handler at all. The handler captures `kind` by value because
  // it runs after this call has returned.
  if (on)
    button.handlers_mut().on_press =
        decltype(el::Handlers::on_press)([kind](const el::HandlerStates&, el::Tx& tx) { ask_window(kind, tx); });
  return button;
}

// If either minimize or maximize is possible both are shown, and the one that is not is drawn
// disabled.
std::vector<CaptionButton> caption_kinds(const runtime::CaptionState& state) {
  if (state.can_minimize || state.can_maximize)
    return {CaptionButton::minimize, CaptionButton::maximize, CaptionButton::close};
  return {CaptionButton::close};
}

// The builder holds copies of its arguments, so it can outlive this call, but a later state, theme
// or scale needs a new builder.
CaptionBuilder caption_bar(const runtime::CaptionState& state, bool dark, float scale) {
  return [state, dark, scale](CaptionSize size) {
    const el::Color fg = dark ? el::Color{1, 1, 1, 1} : el::Color{0, 0, 0, 1};
    // At scale 1.25, 46 points are 57.5 pixels, rounded to 58, which makes 46.4 points.
    // Neighbouring buttons then meet on pixel boundaries.
    const float width = nearest(kCaptionButtonWidth * scale) / scale;
    const std::vector<CaptionButton> kinds = caption_kinds(state);
    std::vector<el::El> out;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      // Counted from the right edge: with three buttons of 46 points the distances are 92, 46 and
      // 0, so close sits in the corner.
      const float right = static_cast<float>(kinds.size() - 1 - i) * width;
      out.push_back(caption_buttons(kinds[i], state, fg, width, size.height, scale)
                        .absolute(std::nullopt, 0, right, std::nullopt));
    }
    return out;
  };
}

}  // namespace kelp::commit
