/*
 * Turns the crop options into a pixel rectangle and copies that rectangle out of a frame. resolve
 * picks the region in a fixed order: a named element, the given rectangles, then the playground's
 * stage. Whichever is chosen passes through pixel_rect, which scales points to pixels, rounds and
 * cuts to the frame. An empty optional means that no cut is wanted, while an unexpected value
 * carries the message for the user. A rectangle from resolve meets the bounds that crop_pixels
 * insists on, provided the frame has the same size.
 */
#include "kelp/tooling/crop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/fatal.h"
#include "base/quoted.h"
#include "base/saturating.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/playground/staging.h"
#include "kelp/input/view.h"
#include "kelp/tooling/element_box.h"

namespace kelp::tooling::crop {
namespace {

// Hidden and leaving elements are never matched.
bool visible(const input::HitView& v, std::uint32_t i) {
  return !v.nodes[i].hidden && (!v.is_exiting || !v.is_exiting(i));
}

bool is_stage(const commit::FlatNode& n) { return n.key && commit::playground::is_stage_item_key(*n.key); }

bool named(const commit::FlatNode& n, std::string_view text) { return n.key == text || n.key_path == text; }

// The element or one of its ancestors is a stage.
bool on_stage(const input::HitView& v, std::uint32_t i) {
  // The walk begins at the element itself, so the stage counts as being on the stage. A parent
  // index past the list is a broken tree and stops the program before it is used to read a node.
  for (std::optional<std::uint32_t> at = i; at; at = v.nodes[*at].parent) {
    if (*at >= v.nodes.size()) base::fatal("crop: parent index outside the element list");
    if (is_stage(v.nodes[*at])) return true;
  }
  return false;
}

// Takes the lowest index that passes, so of several visible elements sharing a key the earliest in
// the list wins.
template <class Test>
std::optional<std::uint32_t> first_visible(const input::HitView& v, Test test) {
  for (std::uint32_t i = 0; i < v.nodes.size(); ++i)
    if (visible(v, i) && test(i)) return i;
  return std::nullopt;
}

// Negative edges become 0 and huge ones saturate, so the conversion to unsigned cannot wrap.
std::uint32_t pixel_edge(double v) { return base::saturate_cast<std::uint32_t>(std::max(v, 0.0)); }

// The element's rectangle in whole pixels, cut to the frame; none when that
// leaves nothing. Its edges are rounded to whole pixels as painting snaps a box
// (halves up), so the cut holds the pixels the element was drawn on.
std::optional<strip::PixelRect> pixel_rect(const el::Rect& r, float scale, std::uint32_t fw, std::uint32_t fh) {
  const double s = scale;
  const auto edge = [](double v) { return std::floor(v + 0.5); };
  // With x = 10.25, width 20 and scale 2 the edges 20.5 and 60.5 round to 21 and 61, which gives
  // 40 pixels. Rounding the edges rather than the width keeps the cut in step with the drawn box.
  const std::uint32_t x0 = pixel_edge(edge(double{r.x} * s)), y0 = pixel_edge(edge(double{r.y} * s));
  const std::uint32_t x1 = std::min(pixel_edge(edge((double{r.x} + r.width) * s)), fw);
  const std::uint32_t y1 = std::min(pixel_edge(edge((double{r.y} + r.height) * s)), fh);
  // An element wholly left of the frame has both edges at 0, and one wholly to the right has x1
  // cut to the frame's width, below x0. Both end here, before the unsigned subtraction could wrap.
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return strip::PixelRect{.x = x0, .y = y0, .width = x1 - x0, .height = y1 - y0};
}

// The --crop rectangles' region: the box covering all of them, in pixels,
// cut to the frame.
std::expected<std::optional<strip::PixelRect>, std::string> rect_region(const std::vector<CropRect>& rects, float scale,
                                                                        std::uint32_t width, std::uint32_t height) {
  // The list must not be empty; resolve checks that before calling. The loop visits the first
  // rectangle again, which changes nothing.
  el::Rect cover{.x = rects[0].x, .y = rects[0].y, .width = rects[0].width, .height = rects[0].height};
  for (const CropRect& r : rects) {
    // The far edges are taken before x and y move, since they depend on the old corner. A cover of
    // x 10, width 10 joined with x 0, width 5 keeps its far edge at 20 and becomes x 0, width 20.
    const float x1 = std::max(cover.x + cover.width, r.x + r.width), y1 = std::max(cover.y + cover.height, r.y + r.height);
    cover.x = std::min(cover.x, r.x);
    cover.y = std::min(cover.y, r.y);
    cover.width = x1 - cover.x;
    cover.height = y1 - cover.y;
  }
  const std::optional<strip::PixelRect> cut = pixel_rect(cover, scale, width, height);
  if (!cut) return std::unexpected("--crop outside the frame");
  return cut;
}

}  // namespace

std::expected<std::optional<strip::PixelRect>, std::string> resolve(const window_state::WindowState& rt,
                                                                    const ToolingArgs& options, std::uint32_t width,
                                                                    std::uint32_t height, float scale) {
  // A crop key takes precedence over rectangles. Rectangles alone need no element lookup, so they
  // are settled before the hit view is built.
  if (!options.crop_key && !options.crop_rects.empty()) return rect_region(options.crop_rects, scale, width, height);
  const input::HitView v = input::hit_view(rt);
  // Without a visible stage the optional stays empty, and a key is then searched in the whole
  // window even in a playground run.
  const bool stage_search = options.playground.has_value() && !options.whole_window;
  const std::optional<std::uint32_t> stage =
      stage_search ? first_visible(v, [&](std::uint32_t i) { return is_stage(v.nodes[i]); }) : std::nullopt;
  if (!options.crop_key) {
    // A playground snapshot is cut to its stage; an empty stage gives the whole frame.
    if (!stage) return std::nullopt;
    return pixel_rect(drawn_box(v, *stage), scale, width, height);
  }
  const std::string& text = *options.crop_key;
  std::optional<std::uint32_t> found;
  if (stage) {
    // Any stage among the ancestors is enough; it need not be the first visible one found above.
    found = first_visible(v, [&](std::uint32_t i) { return named(v.nodes[i], text) && on_stage(v, i); });
    if (!found)
      return std::unexpected("--crop " + base::quoted(text) +
                             ": no element on the playground's stage has that key or path; --whole-window searches "
                             "the whole window");
  } else {
    found = first_visible(v, [&](std::uint32_t i) { return named(v.nodes[i], text); });
    if (!found) return std::unexpected("--crop " + base::quoted(text) + ": no element has that key or path");
  }
  const std::optional<strip::PixelRect> cut = pixel_rect(drawn_box(v, *found), scale, width, height);
  if (!cut) return std::unexpected("--crop " + base::quoted(text) + ": the element is empty or outside the frame");
  return cut;
}

std::vector<std::uint8_t> crop_pixels(const std::vector<std::uint8_t>& frame, std::uint32_t frame_width,
                                      const strip::PixelRect& r) {
  // Offsets are computed in 64 bits, so a large x + width or y + height cannot wrap and slip past
  // the check below.
  const std::uint64_t row_bytes = std::uint64_t{frame_width} * 4;
  const std::uint64_t end = (std::uint64_t{r.y} + r.height) * row_bytes;
  if (r.width == 0 || r.height == 0 || std::uint64_t{r.x} + r.width > frame_width || end > frame.size())
    base::fatal("crop rectangle outside the frame");
  std::vector<std::uint8_t> out(std::size_t{r.width} * r.height * 4);
  // The output rows are packed without gaps, so source and target advance by different row
  // lengths.
  for (std::uint32_t row = 0; row < r.height; ++row)
    std::memcpy(&out[std::size_t{row} * r.width * 4], &frame[(std::uint64_t{r.y} + row) * row_bytes + r.x * 4ull],
                std::size_t{r.width} * 4);
  return out;
}

}  // namespace kelp::tooling::crop
