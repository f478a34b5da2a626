#pragma once
// The radar busy indicator's table: a 5 x 5 grid of dots in a 16 x 16 design
// box in which a bright sweep turns clockwise about the centre, each dot
// flaring as the sweep passes and fading in an afterglow. Pure data derived
// from fixed constants, computed once per process and shared by every radar.

#include <memory>
#include <vector>

#include "kelp_motion/easing.h"

namespace kelp_kit::feedback::radar {

// (time as a fraction of the period, opacity) pairs of a looping opacity curve.
using Keyframes = std::vector<kelp_motion::Stop>;

struct RadarDot {
  // The curve of the dot's class, shared by the dots of that class; null for
  // the centre dot, which does not animate.
  std::shared_ptr<const Keyframes> keyframes;
  float period = 1.8f;         // seconds per turn of the sweep
  float phase = 0;             // the dot's angle, a fraction of a turn clockwise from straight up
  float start_opacity = 0;     // the dot's opacity while the sweep stands still at 0.22 of a turn
  float extra = 60.0f;         // handed on to the looping animation unchanged
  float x = 0, y = 0;          // top-left corner in the design box
  float size = 2.0f;           // width and height in the design box
  float static_opacity = 0;    // the centre dot's only opacity; equal to `start_opacity`
};

// The 25 dots, row by row from the top-left cell; built on the first call.
const std::vector<RadarDot>& DOTS();

}  // namespace kelp_kit::feedback::radar
