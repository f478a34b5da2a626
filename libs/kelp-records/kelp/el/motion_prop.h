#pragma once
// The element properties kelp animates in the motion store. The commit writes
// them (colours, shadows, scale, the group's rest level, an icon's turn), the
// input stage writes the hover and press amounts, and paint and the probes read
// them back; all of them name a property here. The store itself knows only raw
// ids: `prop_id` is the conversion at its boundary. The scene's own properties
// (frame, offset, opacity, ...) keep their names in kelp_motion::prop.

#include <cstddef>
#include <span>
#include <string_view>

#include "kelp_motion/value.h"

namespace kelp::el {

enum class MotionProp : kelp_motion::PropId {
  fill = 64,                  // the background colour
  border_colour = 65,         // the border, or its top, left and right sides
  text_colour = 66,           // a text's colour, or an icon's tint
  hover_colour = 67,          // the colour laid over the fill while hovered
  press_colour = 68,          // the colour laid over the fill while pressed
  shadow_colour = 69,         // the first of `shadow_slots` shadow colours
  hover = 73,                 // how far the element is hovered, 0 to 1
  press = 74,                 // how far the element is pressed, 0 to 1
  gradient_start = 75,        // the first colour of a two-stop gradient
  gradient_end = 76,          // its last colour
  outline_colour = 77,        // the ring drawn around the box
  bottom_border_colour = 78,  // the bottom side of the border, when it has its own colour
  press_scale = 79,           // the scale a press gives the element
  radial_colour = 80,         // the first of `radial_slots` fill gradient stop colours
  icon_turn = 88,             // an icon's rotation, in turns
  element_scale = 89,         // the element's declared scale
  shadow = 90,                // the first of `shadow_slots` shadow geometries (x, y, blur, spread)
  group_rest = 94,            // the opacity level a group rests at
  trim = 95,                  // the part of a shape that is drawn (start, end)
};

// How many shadows, and how many fill gradient stops, have tracks of their own.
inline constexpr std::size_t shadow_slots = 4;
inline constexpr std::size_t radial_slots = 8;

// The store's key for a property.
constexpr kelp_motion::PropId prop_id(MotionProp p) { return static_cast<kelp_motion::PropId>(p); }

// The store's key for slot `slot` of a property that has several (shadow_colour,
// shadow, radial_colour): their ids follow one another from the first.
constexpr kelp_motion::PropId prop_id(MotionProp first, std::size_t slot) {
  return static_cast<kelp_motion::PropId>(prop_id(first) + slot);
}

// The properties whose running tracks keep an element moving, beside the scene's
// layout, presence and transform tracks: its press and declared scales, its icon's
// turn, its shadow colours and its first shadow's geometry.
std::span<const kelp_motion::PropId> moving_props();

}  // namespace kelp::el
