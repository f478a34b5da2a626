#pragma once
// Easing curves: map the progress of a timed motion to eased progress and
// report the slope, so a retargeted tween can hand its velocity on.

#include <cstdint>
#include <span>

namespace kelp_motion {

struct Stop {
  float x;
  float y;
};

struct EasingSample {
  float value;
  float slope;
};

struct Easing {
  enum Kind : std::uint8_t { Linear = 0, CubicBezier = 1, Steps = 2, Stops = 3 };
  enum Jump : std::uint8_t { JumpStart = 0, JumpEnd = 1, JumpNone = 2, JumpBoth = 3 };

  std::uint8_t kind = Linear;
  std::uint8_t jump = JumpStart;
  std::uint16_t count = 0;
  float points[4] = {0, 0, 0, 0};
  // A stops curve borrows static data; copying an easing never copies the list.
  std::span<const Stop> stops{};

  static Easing linear() { return {}; }
  static Easing cubic_bezier(float x1, float y1, float x2, float y2) {
    Easing e;
    e.kind = CubicBezier;
    e.points[0] = x1;
    e.points[1] = y1;
    e.points[2] = x2;
    e.points[3] = y2;
    return e;
  }
  static Easing ease_in_out() { return cubic_bezier(0.42f, 0.0f, 0.58f, 1.0f); }
  static Easing steps(std::uint16_t count, std::uint8_t jump) {
    Easing e;
    e.kind = Steps;
    e.count = count;
    e.jump = jump;
    return e;
  }
  // The list is named at compile time, so it is static data that outlives every
  // motion that borrows it: a list that went away first would be read after it
  // was gone, jumping the motion or stopping the program on its bounds.
  template <const auto& List>
  static Easing from_stops() {
    Easing e;
    e.kind = Stops;
    e.stops = std::span<const Stop>(List);
    return e;
  }

  // Value and slope at progress u.
  EasingSample sample(float u) const;
  // Equal as curves: same kind and IEEE-equal payload (a NaN makes them differ).
  static bool same(const Easing& a, const Easing& b);
};

namespace easing {

// CSS cubic-bezier timing curve solved by Newton, then bisection.
EasingSample cubic_bezier(const float (&points)[4], float u);
// CSS steps() with the four jump modes; its slope is taken as 0.
float steps(std::uint16_t count, std::uint8_t jump, float u);
// Piecewise-linear curve through stops sorted by x.
EasingSample stops(std::span<const Stop> list, float u);

}  // namespace easing
}  // namespace kelp_motion
