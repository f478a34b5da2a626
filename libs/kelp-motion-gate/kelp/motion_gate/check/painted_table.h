#pragma once
// How an element is painted at one frame, read as 13 properties, each a value of six numbers
// scaled so that a distance of 1 is one unit of a "snap": a colour by toe-corrected OKLab
// ΔE 0.08 over black and over white, a corner by 3 pt, a blur by 2 pt, a border by 1 pt,
// an effect parameter by 0.5, or a new image.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "kelp/el/color.h"
#include "kelp/motion_gate/recording.h"

namespace kelp::motion_gate::check::painted {

enum class PaintedKind : std::uint32_t { painted = 0, image = 1, absent = 2 };

// Colours are linear RGB with straight alpha.
struct PaintedState {
  PaintedKind kind = PaintedKind::absent;
  std::uint64_t image_id = 0;
  std::uint64_t image_version = 0;
  el::Color fill;
  el::Color border;
  el::Color text_color;
  el::Color shadow;
  el::Color gradient_from;
  el::Color outline;
  el::Color gradient_to;
  float hover = 0;
  float press = 0;
  bool has_effect = false;
  std::array<float, 4> effect_params{};
  float radius = 0;
  float border_width = 0;
  float blur = 0;
  float backdrop_blur = 0;
  float shadow_blur = 0;
  std::uint32_t z = 0;  // paint order in the frame: greater paints later, on top
  std::uint16_t intent = 0;
  std::uint16_t unchecked = 0;  // bit k: row k of `PROPERTIES` is not checked
  bool instant = false;
  bool operator==(const PaintedState&) const = default;
};

// The painted state of a recorded sample; a sample without one is absent.
PaintedState painted_state(const PaintedSample& sample);

using PaintedValue = std::array<float, 6>;

// The part of an element that shows, clipped to the window, sizes at least 0.
struct VisibleRect {
  float x = 0, y = 0, w = 0, h = 0;
};

struct PaintedProperty {
  std::string_view name;
  PaintedValue (*value)(const PaintedState&);
  float (*weight)(const PaintedState&, const VisibleRect&);
};

extern const std::array<PaintedProperty, 13> PROPERTIES;

PaintedValue color_value(const el::Color& c);
// The lightness of OKLab with the toe that spaces dark colours as the eye does.
float toe(float lightness);
float area_weight(float area);
// Six components in about -0.709..0.709 for one version of one image.
PaintedValue image_vector(std::uint64_t id, std::uint64_t version);
float distance(const PaintedValue& a, const PaintedValue& b);
// The property's value as a reader sees it; empty for a name the table does not hold
// (other than "z-order").
std::string value_text(const PaintedState& state, std::string_view name);

}  // namespace kelp::motion_gate::check::painted
