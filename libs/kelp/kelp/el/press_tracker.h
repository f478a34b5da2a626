#pragma once
// Turns pointer presses into double presses: close in time and place.

namespace kelp::el {

struct PressTracker {
  bool has_last = false;  // a previous press is remembered
  double time = 0;        // seconds
  float x = 0, y = 0;     // points
  bool double_press = false;  // the latest press completed a double press

  // True when the press starts a new sequence, false when it completes a
  // double press. A third quick press starts a new sequence.
  bool press(double when, float px, float py, double interval);
};

}  // namespace kelp::el
