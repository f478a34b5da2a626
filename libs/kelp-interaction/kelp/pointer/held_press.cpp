/*
 * Turns a still press into an event in two steps. Arming stores the key and due time in the
 * window's single held-press slot and registers a wake-up. The event is built later from whatever
 * press exists then, so both steps compare keys and a stale timer yields nothing.
 */
#include "kelp/pointer/held_press.h"

#include <array>
#include <cmath>

#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/view.h"
#include "kelp/window_state/window_state.h"

namespace kelp::pointer {

void arm_press_timer(window_state::WindowState& rt, const std::string& key, std::uint64_t secs, std::uint32_t nanos) {
  const std::optional<window_state::PressRecord>& press = rt.input.pointer.press;
  if (!press || press->key != key) return;
  const double due = rt.clock + static_cast<double>(secs) + static_cast<double>(nanos) / 1e9;
  rt.held_press = runtime::HeldPress{.key = key, .due = due};
  rt.add_wake_deadlines(std::array{runtime::WakeAfter{}}, due);
}

// `arm_press_timer` checks the key against the recorded press, so the press must be stored before
// this is called.
void arm_held_press(window_state::WindowState& rt, const std::string& key, const el::Handlers& h) {
  if (!h.on_held_press || !h.on_held_press->fn) return;
  // A delay that is not a positive number fires at the next frame.
  const double given = h.on_held_press->delay;
  const double delay = given > 0 && std::isfinite(given) ? given : 0.0;
  const double whole = std::floor(delay);
  // Splits the delay into whole seconds and the rest: 1.25 gives 1 second and 250000000
  // nanoseconds.
  arm_press_timer(rt, key, static_cast<std::uint64_t>(whole), static_cast<std::uint32_t>((delay - whole) * 1e9));
}

std::optional<runtime::InputEvent> held_press_event(window_state::WindowState& rt, std::string_view key) {
  const std::optional<window_state::PressRecord>& press = rt.input.pointer.press;
  if (!press || press->key != key) return std::nullopt;
  const std::optional<std::uint32_t> i = input::live_index(rt, key);
  if (!i) return std::nullopt;
  runtime::InputEvent e(runtime::EventKind::held_press, std::string(key));
  e.point = rt.input.pointer.pos;
  e.local = input::hit::to_local(input::hit_view(rt), *i, e.point);
  return e;
}

}  // namespace kelp::pointer
