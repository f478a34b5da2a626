#pragma once
// An element's paint properties: the common ones in a plain block that the
// commit copies whole into the flat node, the rare ones in a shared
// decoration that most elements never carry.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "kelp/el/color.h"
#include "kelp/el/rc.h"
#include "kelp/el/shape.h"

namespace kelp::text {
struct IconSource;
}

namespace kelp::el {

struct BoxShadow {
  float x = 0, y = 0;
  float blur = 0;
  float spread = 0;
  Color color;
  bool inset = false;
  bool operator==(const BoxShadow&) const = default;
};

// Rarer paint properties, shared between elements and copied on write.
struct Decoration {
  std::vector<BoxShadow> shadows;                // painted in list order
  std::optional<std::array<Color, 2>> gradient;  // the two stops
  Rc<Shape> shape;
  const text::IconSource* icon = nullptr;  // static icon data; its address is its identity
  Color icon_tint;                         // opaque white once an icon is set
  std::optional<std::array<float, 4>> border_dash;
  bool per_side = false;
  std::array<float, 4> side_widths{};  // top, right, bottom, left
  std::optional<std::array<float, 2>> point;
  bool border_in_layout = false;  // the border widths also take space in layout
  bool tint_set = false;          // an inherited foreground colour no longer replaces the tint
  // Two plain records of one type, shared (counted atomically) and replaced
  // whole by `El::decor_pair`.
  std::shared_ptr<const void> pair;
};

// Corner radii in the order top-left, top-right, bottom-right, bottom-left; a
// negative radius asks for a continuous corner.
using Radii = std::array<float, 4>;

struct PaintProps {
  Color background;
  Color border_color;
  std::array<Color, 2> further_colors{};
  Radii radii{};
  float border_width = 0;  // with per-side widths, the largest of them
  Rc<Decoration> decoration;
  float opacity = 1.0f;
  std::array<float, 2> factors{1.0f, 1.0f};
};

}  // namespace kelp::el
