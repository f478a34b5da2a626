/*
 * Keeps the platform's input method in step with the runtime's focused field. On each step the
 * host takes the pending refresh flags, derives the wanted permission and caret area from the
 * runtime, and compares both with what it last sent, so the window is called only on a difference
 * or a refresh. In the other direction, runtime_ime_event turns platform composition events into
 * the runtime's pre-edits and commits.
 */
#include "kelp/windows/window/input_method.h"

#include <cmath>
#include <utility>

#include "kelp/keys/turn.h"
#include "kelp/runtime/runtime.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

// Either source is enough to make the field secure: the laid-out field's own state or the current
// edit. With no focused field the answer is false, so permission then rests on window focus and
// the area alone.
bool focused_field_secure(window_state::WindowState& rt) {
  const el::EditField* field = keys::focused_field(rt);
  return field != nullptr && (field->state.secure || keys::current_edit(rt, *field).secure);
}

}  // namespace

InputMethodWanted input_method_wanted(window_state::WindowState& rt, bool window_focused) {
  const std::optional<std::array<float, 4>>& area = rt.key_state.focus.ime_cursor_area;
  return {.allowed = window_focused && area.has_value() && !focused_field_secure(rt), .area = area};
}

std::optional<input::ImeEvent> runtime_ime_event(const platform::ImeEvent& event) {
  if (const auto* pre = std::get_if<platform::ImePreedit>(&event)) {
    input::ImeEvent out{.kind = input::ImeKind::preedit, .text = pre->text, .range = std::nullopt};
    if (pre->cursor) {
      out.range = std::pair{static_cast<std::uint32_t>(pre->cursor->first),
                            static_cast<std::uint32_t>(pre->cursor->second)};
    }
    return out;
  }
  if (const auto* commit = std::get_if<platform::ImeCommit>(&event)) {
    return input::ImeEvent{.kind = input::ImeKind::commit, .text = commit->text, .range = std::nullopt};
  }
  if (std::holds_alternative<platform::ImeDisabled>(event)) {
    return input::ImeEvent{.kind = input::ImeKind::preedit, .text = {}, .range = std::nullopt};
  }
  return std::nullopt;
}

bool take_input_method_refresh(window_state::WindowState& rt) {
  // Both flags are taken into locals before the `||`. Exchanging them inside it would
  // short-circuit when the first is set, leaving the second to cause another refresh on the next
  // step.
  const bool focus_moved = std::exchange(rt.key_state.focus.ime_reset, false);
  const bool reset_queued = std::exchange(rt.input.text_input_changed, false);
  return focus_moved || reset_queued;
}

// A refresh, or a change of permission, turns the input method off and then
// on again when allowed: the platform starts a fresh composition state.
void WindowHost::input_method_step() {
  // Returning before the flags are taken keeps a pending refresh for a step that has a window.
  if (!window_) return;
  const bool refresh = take_input_method_refresh(*runtime_);
  const InputMethodWanted wanted = input_method_wanted(*runtime_, window_focused_);
  if (wanted.area && wanted.area != ime_area_sent_) {
    const float s = window_->scale_factor();
    const std::array<float, 4>& a = *wanted.area;
    // The area goes from window points to physical pixels: at scale 1.5, {10, 20, 2, 16} becomes
    // position (15, 30) and size 3 by 24. Negative sizes are raised to zero before the cast to
    // unsigned, which would otherwise wrap to a huge value.
    window_->set_ime_cursor_area(
        platform::PhysicalPosition{static_cast<std::int32_t>(std::lround(a[0] * s)),
                                   static_cast<std::int32_t>(std::lround(a[1] * s))},
        platform::PhysicalSize{static_cast<std::uint32_t>(std::lround(std::fmax(a[2], 0.0f) * s)),
                               static_cast<std::uint32_t>(std::lround(std::fmax(a[3], 0.0f) * s))});
    ime_area_sent_ = wanted.area;
  }
  if (refresh || wanted.allowed != ime_allowed_) {
    window_->set_ime_allowed(false);
    if (wanted.allowed) window_->set_ime_allowed(true);
    ime_allowed_ = wanted.allowed;
  }
}

}  // namespace kelp::windows
