#pragma once
// The scroll bar's constants, built from the kit theme on every view call,
// and the geometry of a vertical bar over a viewport's right edge.

#include <array>

#include "kelp/el/handlers.h"
#include "kelp_kit/controls/shared.h"
#include "kelp_motion/spring.h"

namespace kelp_kit {

using ScrollMetrics = kelp::el::ScrollMetrics;
using Lanes = std::array<float, 4>;  // a rectangle x, y, width, height, or a colour

struct ScrollBarStyle {
  double idle_delay = 0.75;  // seconds fully visible after the last scroll before fading
  kelp_motion::SpringSpec appear{0.14f, 0.0f};
  kelp_motion::SpringSpec fade{0.28f, 0.0f};
  kelp_motion::SpringSpec thumb{0.12f, 0.0f};
  float track_width = 14;
  float cross_inset = 2;
  float end_inset = 2;
  float min_thumb = 24;  // never shorter; a shorter track shows no bar
  float thumb_inset = 0;
  float leading_inset = 0;
  float edge_inset = 0;
  Color rest;   // thumb fill at rest
  Color hover;  // thumb fill while the pointer is over the track or the thumb is dragged
  float rest_thickness = 6;
  float hover_thickness = 10;

  static ScrollBarStyle of(const KitTheme& theme);
  // The track's thickness and the thumb slot's, which holds the widest thumb.
  float track_thickness() const;
  float slot_thickness() const;
};

bool same_style(const ScrollBarStyle& a, const ScrollBarStyle& b);

struct BarGeometry {
  bool shows = false;
  float track_length = 0;
  float thumb_length = 0;
  float thumb_position = 0;
  Lanes track{};  // in the scroll area
  Lanes slot{};   // in the track
};

BarGeometry bar_geometry(const ScrollBarStyle& style, const ScrollMetrics& m);
// The thumb in its slot: it hugs the outer edge and widens inward.
Lanes thumb_rect(const ScrollBarStyle& style, float slot_height, bool wide);
Lanes thumb_color(const ScrollBarStyle& style, bool wide);

}  // namespace kelp_kit
