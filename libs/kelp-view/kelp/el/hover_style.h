#pragma once
// The hover and press looks of an element: how much paint blends its hover
// colour in, how much its press look shows and how far a press scales it,
// the hover group it lights up with, whether it is a hover boundary (the
// innermost boundary under the pointer switches its ancestors' hover off),
// whether keyboard focus inside it shows the hover look, and how the hover
// value moves on and off. The input code animates the values; paint reads them.

#include <array>
#include <optional>
#include <string>

#include "kelp_motion/segment.h"

namespace kelp::el {

struct HoverStyle {
  float hover_amount = 0.0f;
  bool hover_value = false;  // the element reads its hover value without a hover colour
  float press_amount = 0.0f;
  std::optional<float> press_scale;
  std::optional<std::string> group;
  bool boundary = false;
  bool focus_within = false;
  // Turning hover on, turning it off. None: on at once, off over 0.1 s.
  std::optional<std::array<kelp_motion::MotionSpec, 2>> transition;

  bool has_hover() const { return hover_amount > 0.0f || hover_value; }
  bool has_press() const { return press_amount > 0.0f; }
};

}  // namespace kelp::el
