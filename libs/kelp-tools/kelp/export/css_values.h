#pragma once
// The text forms of the static export: numbers, lengths, colours and the
// small composite values, one function each. Every number the export writes
// goes through `number` (two decimals) or `shortest` (unrounded).

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "box_layout/style.h"
#include "kelp/el/color.h"

namespace kelp::export_::css {

// One inline CSS declaration: a property name and its value. A list may hold
// a name twice; the later one counts.
struct Declaration {
  std::string_view name;
  std::string value;
  bool operator==(const Declaration&) const = default;
};
using Declarations = std::vector<Declaration>;

// The shortest decimal that reads back as the same float, never with an
// exponent; minus zero is written "0".
std::string shortest(float v);
// Rounded to two decimals (halves away from zero), then `shortest`:
// integers without a fraction.
std::string number(float v);
// "0" for exactly zero, else the number form followed by "px".
std::string px(float v);
// Points as `px`, auto as "auto", a percent fraction as its number form times
// 100 followed by "%"; other kinds have no form here.
std::optional<std::string> length(const box_layout::Length& l);
// `value` as a percentage of a positive `reference`, else `px` of it.
std::string percent_of(float value, float reference);
// "#rrggbb", with a final "aa" pair unless the colour is opaque.
std::string hex_color(const el::Color& c);
// FlexStart gives flex-start.
std::string kebab_case(std::string_view name);
// The shortest of the one-, two- and four-value forms; nothing when every side is "0".
std::optional<std::string> edge_shorthand(const box_layout::Length& top, const box_layout::Length& right,
                                          const box_layout::Length& bottom, const box_layout::Length& left);
// A mask that fades out over `start` and `end` points towards `direction`
// ("right" or "bottom"); nothing when both are zero.
std::optional<std::string> fade_mask(std::string_view direction, float start, float end);
// The value a property takes where an element does not declare it.
std::string_view default_value(std::string_view property);

}  // namespace kelp::export_::css
