#include "kelp/tooling/chrome_marks.h"

#include <algorithm>
#include <cmath>

#include "kelp/commit/apply/playground_slot.h"
#include "kelp/tooling/trace/json_text.h"

namespace kelp::tooling::headless {
namespace {

constexpr float kButtonSide = 14;
constexpr float kButtonStep = 23;
constexpr std::array<std::array<double, 3>, 3> kButtonColours{{{255, 95, 87}, {254, 188, 46}, {40, 200, 64}}};
constexpr std::array<double, 3> kOutline{0, 200, 255};

// Clamps before the cast, because converting a double outside the range of the target type is
// undefined.
std::uint8_t channel(double v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0)); }

// A disc of radius r with a one-pixel soft edge: each pixel takes the colour
// by how much of it the disc covers.
void paint_disc(std::span<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height, double cx, double cy, double r,
                const std::array<double, 3>& colour) {
  // Both bounds carry a pixel of margin for the soft edge, and `last` is exclusive. The loops cut
  // them to the frame, so a disc partly outside paints just its inner part.
  const auto first = [](double v) { return static_cast<std::int64_t>(std::floor(v)) - 1; };
  const auto last = [](double v) { return static_cast<std::int64_t>(std::ceil(v)) + 1; };
  for (std::int64_t j = std::max<std::int64_t>(first(cy - r), 0); j < std::min<std::int64_t>(last(cy + r), height); ++j) {
    for (std::int64_t i = std::max<std::int64_t>(first(cx - r), 0); i < std::min<std::int64_t>(last(cx + r), width); ++i) {
      const double d = std::hypot(static_cast<double>(i) + 0.5 - cx, static_cast<double>(j) + 0.5 - cy);
      // Coverage is estimated from the distance to the pixel's centre: with r = 7, a distance of
      // 6.5 gives 1, 7 gives 0.5 and 7.5 gives 0.
      const double c = std::clamp(r - d + 0.5, 0.0, 1.0);
      if (c <= 0) continue;
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(j) * width + static_cast<std::size_t>(i)) * 4];
      for (int k = 0; k < 3; ++k) p[k] = channel(colour[k] * c + p[k] * (1 - c));
    }
  }
}

void blend_outline_pixel(std::span<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height, std::int64_t i,
                         std::int64_t j) {
  // Coordinates are signed because an outline near the frame's corner can start below zero; they
  // are tested before they become an index.
  if (i < 0 || j < 0 || i >= width || j >= height) return;
  std::uint8_t* p = &rgba[(static_cast<std::size_t>(j) * width + static_cast<std::size_t>(i)) * 4];
  for (int k = 0; k < 3; ++k) p[k] = channel(p[k] * 0.2 + kOutline[k] * 0.8);
}

void append_number(std::string& out, double v) { trace::write_number(out, trace::round_to(v, 2)); }

std::string rect_text(const el::Rect& r) {
  std::string out = "[";
  append_number(out, r.x);
  out += ", ";
  append_number(out, r.y);
  out += ", ";
  append_number(out, r.width);
  out += ", ";
  append_number(out, r.height);
  return out + "]";
}

// The window's own frame around the application's root covers every window
// whole: it is not one of the application's elements.
bool checked(const runtime::ElementSnapshot& e) {
  if (e.key == commit::apply::kFrameWrapperKey) return false;
  return e.key || e.role == "textbox" || e.role == "button" || e.role == "icon";
}

// The comparisons are strict, so touching edges do not count. For a first button at x = 7 the area
// spans 3 to 71, and an element starting at 71 is not under it.
bool under(const el::Rect& r, const el::Rect& area) {
  return r.width > 0 && r.height > 0 && r.x < area.x + area.width && r.y < area.y + area.height &&
         r.x + r.width > area.x && r.y + r.height > area.y;
}

}  // namespace

std::optional<el::Point> title_buttons_of(const app::WindowGeometry& geometry) {
  if (geometry.title_buttons) return geometry.title_buttons;
  if (geometry.draws_title_bar) return el::Point{7, 6};
  return std::nullopt;
}

std::array<el::Rect, 3> button_rects(el::Point at) {
  std::array<el::Rect, 3> out;
  for (std::size_t k = 0; k < out.size(); ++k)
    out[k] = {.x = at.x + kButtonStep * static_cast<float>(k), .y = at.y, .width = kButtonSide, .height = kButtonSide};
  return out;
}

// The width is 4 + 2 * 23 + 14 + 4 = 68 and the height 4 + 14 + 4 = 22. A change to the button
// side or step must be repeated here and in the 46 of draw_chrome_marks.
el::Rect button_area(el::Point at) { return {.x = at.x - 4, .y = at.y - 4, .width = 68, .height = 22}; }

void draw_chrome_marks(std::span<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                       const std::array<el::Rect, 3>& buttons, float scale) {
  const double s = scale;
  for (std::size_t k = 0; k < buttons.size(); ++k) {
    const el::Rect& b = buttons[k];
    paint_disc(rgba, width, height, s * (b.x + b.width / 2), s * (b.y + b.height / 2), s * b.width / 2,
               kButtonColours[k]);
  }
  const el::Rect& b = buttons[0];
  const auto x0 = static_cast<std::int64_t>(std::round(s * (b.x - 4)));
  const auto y0 = static_cast<std::int64_t>(std::round(s * (b.y - 4)));
  // The far edge is exclusive, so one is taken off to get the last painted pixel. With the button
  // at x = 7 and scale 1 the outline runs from pixel 3 to pixel 70.
  const auto x1 = static_cast<std::int64_t>(std::round(s * (b.x + 46 + b.width + 4))) - 1;
  const auto y1 = static_cast<std::int64_t>(std::round(s * (b.y + b.height + 4))) - 1;
  // The horizontal runs include the corners and the vertical ones start a row further in, so no
  // pixel is blended twice and comes out stronger. The inequality tests keep this true when the
  // box shrinks to a single row or column.
  for (std::int64_t i = x0; i <= x1; ++i) {
    blend_outline_pixel(rgba, width, height, i, y0);
    if (y1 != y0) blend_outline_pixel(rgba, width, height, i, y1);
  }
  for (std::int64_t j = y0 + 1; j < y1; ++j) {
    blend_outline_pixel(rgba, width, height, x0, j);
    if (x1 != x0) blend_outline_pixel(rgba, width, height, x1, j);
  }
}

std::string chrome_report(const std::vector<runtime::ElementSnapshot>& elements, el::Point at) {
  const el::Rect area = button_area(at);
  std::string out;
  std::size_t overlapping = 0;
  for (const runtime::ElementSnapshot& e : elements) {
    // Writing the opacity test as a negated comparison also drops a NaN opacity.
    if (!checked(e) || !under(e.rect, area) || !(e.opacity > 0.01f)) continue;
    out += "kelp: chrome: " + e.key.value_or(e.key_path) + " overlaps the traffic lights at " + rect_text(e.rect) + "\n";
    ++overlapping;
  }
  // The summary is written even when nothing overlaps, with a count of 0.
  out += "kelp: chrome: traffic lights at " + rect_text(button_rects(at)[0]) + ", " + std::to_string(overlapping) +
         " overlapping elements\n";
  return out;
}

}  // namespace kelp::tooling::headless
