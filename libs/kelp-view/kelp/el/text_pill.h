#pragma once
// The inline pills of a text: tokens that sit in its lines. A pill is a tinted box
// around its label (its byte range), with an optional icon at its lead. A pill with a
// picture is an inline object instead: the picture sits in the room the layout keeps
// for it before the range, centred on the line, and the range's own text follows.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "kelp/el/color.h"
#include "kelp/text/style.h"

namespace kelp::pixels {
class Pixels;
}  // namespace kelp::pixels

namespace kelp::text {
struct IconSource;
}  // namespace kelp::text

namespace kelp::el {

struct PillPicture {
  std::shared_ptr<const pixels::Pixels> pixels;  // until it has pixels, the pill's icon stands in
  float corner_radius = 0;                       // points
  float size = 0;                                // the side of its square, points
};

struct TextPill {
  std::uint32_t start = 0, end = 0;        // byte range of the text: the label
  const text::IconSource* icon = nullptr;  // static icon data
  std::optional<PillPicture> picture;
  std::optional<Color> color;  // the box's own fill; an inline object's icon tint
};

// What a text's pill style gives its pills: a background, or a background and a foreground
// (the colour of their icons).
enum class PillLook : std::uint8_t { Background, BackgroundAndForeground };

// The look of a text's pills; no look: its default tint at alpha 0.2.
struct PillStyle {
  std::optional<PillLook> look;
  Color background;
  Color foreground;
};

// The room the layout keeps for each pill, in pill order (a pill's number is its index).
std::vector<text::InlineObject> pill_objects(std::span<const TextPill> pills);

}  // namespace kelp::el
