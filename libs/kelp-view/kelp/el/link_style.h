#pragma once
// How a link of a text looks in one of its states (hovered, pressed, focused).

#include <optional>
#include <utility>

#include "kelp/el/color.h"

namespace kelp::el {

// What one state of a link paints; absent fields paint nothing.
struct LinkStyle {
  std::optional<Color> text_color;
  std::optional<Color> background;
  std::optional<std::pair<Color, float>> border;  // colour, width in points
  std::optional<Color> underline;
};

}  // namespace kelp::el
