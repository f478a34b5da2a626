#pragma once
// The window's entries for pointer buttons other than the primary one, for
// wheel and touchpad scrolling and for touchpad gestures. Each resolves its
// targets at once against the last commit and either queues an input event
// for the next input step or scrolls directly. Window points throughout.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kelp/input/dispatch/payloads.h"
#include "kelp/runtime/events/input_event.h"
#include "kelp/runtime/tx.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::gesture {

using runtime::ButtonKind;
// The accepted-buttons bit of an extra button kind; 0 for primary and secondary.
std::uint8_t accepted_bit(ButtonKind kind);

enum class Phase : std::uint8_t { began = 0, changed = 1, ended = 2 };

// What the window host hands over for one wheel or touchpad delta.
struct WheelInput {
  float dx = 0, dy = 0;  // points
  float x = 0, y = 0;
  Phase phase = Phase::changed;
  std::array<bool, 5> modifiers{};  // shift, control, alt, command, super
  bool precise = false;             // pixel deltas (touchpad), not line steps
};

struct GestureInput {
  input::GestureKind kind = input::GestureKind::magnify;
  float value = 0;  // the scale change of a pinch, the angle change of a rotation
  float x = 0, y = 0;
  Phase phase = Phase::changed;
};

// A queued wheel event: its target chain (innermost first, may be empty),
// the delta and the session it belongs to (also in the event's `word`).
struct WheelPayload final : runtime::EventPayload {
  std::vector<std::string> chain;
  float dx = 0, dy = 0, x = 0, y = 0;
  Phase phase = Phase::changed;
  std::array<bool, 5> modifiers{};
  bool resumed = false;
  bool precise = false;
  std::uint64_t session = 0;
};

void pointer_pressed(window_state::WindowState& rt, runtime::PressButton button, float x, float y);
void pointer_released(window_state::WindowState& rt, runtime::PressButton button, float x, float y);
void queue_wheel(window_state::WindowState& rt, const WheelInput& in);
// A Control-wheel delta as a magnify gesture; false when nothing under the
// point magnifies (or the delta is 0), and the wheel scrolls instead.
bool magnify_at(window_state::WindowState& rt, float x, float y, float delta);
void queue_magnify(window_state::WindowState& rt, const GestureInput& in, float x, float y);
void queue_rotate(window_state::WindowState& rt, float value, float x, float y, Phase phase);
void queue_smart_magnify(window_state::WindowState& rt, float x, float y);
// The key paths that hear a wheel delta at the point, innermost first.
std::vector<std::string> wheel_targets(const window_state::WindowState& rt, float x, float y);

}  // namespace kelp::gesture
