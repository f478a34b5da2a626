/*
 * Expands drags, scrolls and resizes into timed records appended to the caller's list, and maps
 * chord bits to modifiers. Each motion takes its length from duration_of and lets steps_within
 * check the record limit before it pushes anything, so a refused motion leaves the list as it was.
 * It then spreads the total offset over the steps along an easing curve.
 */
#include <algorithm>
#include <cmath>

#include "kelp/tooling/script/expand.h"
#include "kelp/tooling/script/members.h"

namespace kelp::tooling::script {
namespace {

// Steps at 120 a second; a duration not above 10 ms is 10 ms.
double duration_of(const json::Value& element, double fallback) {
  // The floor keeps later divisions by dur and by the step count away from zero: 0 becomes 0.01 s,
  // which is 1.2 steps, rounded up to 2.
  return std::max(number_or(element, "dur", fallback), 0.01);
}

// The steps of a motion of `dur` seconds, unless they and the records before
// them would be more than a script may hold: counted before any is made.
std::expected<std::uint64_t, std::string> steps_within(const Records& out, double dur) {
  const double steps = std::ceil(120.0 * dur);
  // The comparison is made in double, so a huge dur is refused before the cast to an integer that
  // could not hold it.
  if (static_cast<double>(out.size()) + steps + 2 > static_cast<double>(kMostRecords)) return too_many_records();
  return static_cast<std::uint64_t>(steps);
}

// Starts and ends slowly: 0.25 gives 0.15625, 0.5 gives 0.5 and 1 gives exactly 1.
double smoothstep(double p) { return (3.0 - 2.0 * p) * p * p; }
// Starts fast and slows to a stop: 0.5 already gives 0.75.
double ease_out(double p) { return p * (2.0 - p); }

}  // namespace

void push(Records& out, double time, Target target, ScriptKind kind) {
  out.push_back({.time = time, .target = std::move(target), .kind = std::move(kind)});
}

Expanded expand_drag(const json::Value& element, double time, const Target& target, const ButtonKinds& button,
                     Records& out) {
  const double dx = number_or(element, "dx", 0), dy = number_or(element, "dy", 0);
  const double dur = duration_of(element, 0.3);
  const auto steps = steps_within(out, dur);
  if (!steps) return std::unexpected(steps.error());
  const std::uint64_t n = *steps;
  // The move comes before the press at the same time, and the stable sort in parse keeps it there,
  // so the pointer is at the target when the button goes down.
  push(out, time, target, kind::PointerMove{});
  push(out, time, target, button.press);
  for (std::uint64_t i = 1; i <= n; ++i) {
    const double s = smoothstep(static_cast<double>(i) / static_cast<double>(n));
    // Each offset is the total since the start of the drag, not the change since the last step:
    // with dx 100 over 12 steps, step 6 carries 50 and step 12 carries 100.
    push(out, time + static_cast<double>(i) * dur / static_cast<double>(n),
         NoTarget{.dx = static_cast<float>(dx * s), .dy = static_cast<float>(dy * s)}, kind::PointerMove{});
  }
  // The release comes 20 ms after the last move and repeats the full offset, so it lands where the
  // drag ended.
  push(out, time + dur + 0.02, NoTarget{.dx = static_cast<float>(dx), .dy = static_cast<float>(dy)}, button.release);
  return {};
}

Expanded parse_scroll(const json::Value& element, double time, const Target& target, Records& out) {
  const double dx = number_or(element, "dx", 0), dy = number_or(element, "dy", 0);
  const double dur = duration_of(element, 0.2);
  const auto steps = steps_within(out, dur);
  if (!steps) return std::unexpected(steps.error());
  const std::uint64_t n = *steps;
  push(out, time, target, kind::PointerMove{});
  for (std::uint64_t j = 1; j <= n; ++j) {
    // A scroll record carries only its own share of the way, unlike a drag's running total. Two
    // steps take 0.75 and 0.25, so a dy of 300 is sent as 225 and 75, and the shares add up to the
    // whole.
    const double step = ease_out(static_cast<double>(j) / static_cast<double>(n)) -
                        ease_out(static_cast<double>(j - 1) / static_cast<double>(n));
    push(out, time + static_cast<double>(j) * dur / static_cast<double>(n), target,
         kind::Scroll{.dx = static_cast<float>(dx * step), .dy = static_cast<float>(dy * step)});
  }
  // The small delay puts the fling behind the last scroll step, which falls at time + dur. A dy of
  // 300 over 0.2 s gives a speed of 300 / 0.4 = 750.
  if (flag_or(element, "fling", false))
    push(out, time + dur + 0.0001, target,
         kind::Fling{.vx = static_cast<float>(dx / (2 * dur)), .vy = static_cast<float>(dy / (2 * dur))});
  return {};
}

Expanded parse_resize(const json::Value& element, double time, Records& out) {
  const double dw = number_or(element, "dw", 0), dh = number_or(element, "dh", 0);
  const double dur = duration_of(element, 0.3);
  const auto steps = steps_within(out, dur);
  if (!steps) return std::unexpected(steps.error());
  const std::uint64_t n = *steps;
  // Counting from 0 adds a first record with no change, so 12 steps make 13 records.
  for (std::uint64_t i = 0; i <= n; ++i) {
    const double s = smoothstep(static_cast<double>(i) / static_cast<double>(n));
    push(out, time + static_cast<double>(i) * dur / static_cast<double>(n), NoTarget{},
         kind::Resize{.dw = static_cast<float>(dw * s), .dh = static_cast<float>(dh * s)});
  }
  return {};
}

Modifiers chord_modifiers(std::uint8_t bits) {
  namespace mod = shortcuts::keys::Modifiers;
  // The Ctrl bit sets primary and control together, while Super sets only logo.
  const bool control = (bits & mod::Ctrl) != 0;
  return {.shift = (bits & mod::Shift) != 0,
          .primary = control,
          .alt = (bits & mod::Alt) != 0,
          .control = control,
          .logo = (bits & mod::Super) != 0};
}

}  // namespace kelp::tooling::script
