#pragma once
// Double presses: a press completes one when it follows the previous press
// closely in time and place. Window points; times in seconds.

namespace kelp::el {

// How far a second press may land from the first, on each axis.
inline constexpr float kDoublePressSlop = 4.0f;

// Whether a press at (x, y) at `time` follows the press at (last_x, last_y) at
// `last_time` as the second of a double press: at most `interval` later and at
// most the slop away on each axis. A NaN anywhere never does.
bool follows_as_double(double last_time, float last_x, float last_y, double time, float x, float y, double interval);

// Presses in pairs: the second press of a pair completes a double press, and
// the press after it starts a new pair.
struct PressTracker {
  bool has_last = false;  // a previous press is remembered
  double time = 0;
  float x = 0, y = 0;
  bool double_press = false;  // the latest press completed a double press

  // True when the press starts a new pair, false when it completes a double press.
  bool press(double now, float px, float py, double interval);
};

}  // namespace kelp::el
