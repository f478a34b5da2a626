// The window host's pointer input: movement, leaving, buttons and the wheel,
// converted from device pixels to the runtime's points.

#include <cmath>
#include <optional>
#include <utility>
#include <variant>

#include "kelp/pointer/pointer.h"
#include "kelp/keys/gesture_entry.h"
#include "kelp/keys/key_entry.h"
#include "kelp/runtime/runtime.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

// One wheel notch scrolls this many points.
constexpr float kPointsPerLine = 40.0f;

std::optional<runtime::PressButton> press_button(const platform::Button& b) {
  using K = runtime::ButtonKind;
  switch (b.button) {
    case platform::MouseButton::Left: return runtime::PressButton{.kind = K::primary, .code = 0};
    case platform::MouseButton::Right: return runtime::PressButton{.kind = K::secondary, .code = 0};
    case platform::MouseButton::Middle: return runtime::PressButton{.kind = K::middle, .code = 0};
    case platform::MouseButton::Back: return runtime::PressButton{.kind = K::back, .code = 0};
    case platform::MouseButton::Forward: return runtime::PressButton{.kind = K::forward, .code = 0};
    case platform::MouseButton::Other: return runtime::PressButton{.kind = K::other, .code = b.number};
  }
  return std::nullopt;
}

// A scroll, pinch or turn that the system took over ends like one whose fingers lifted.
gesture::Phase host_phase(platform::TouchPhase phase) {
  switch (phase) {
    case platform::TouchPhase::Started: return gesture::Phase::began;
    case platform::TouchPhase::Moved: return gesture::Phase::changed;
    case platform::TouchPhase::Ended:
    case platform::TouchPhase::Cancelled: break;
  }
  return gesture::Phase::ended;
}

}  // namespace

input::ModifiersWord WindowHost::modifiers_word() const {
  // Control is also the shortcut modifier on Linux: `command` follows it.
  const platform::Modifiers m = modifiers_;
  return {.modifiers = {.shift = m.shift(), .ctrl = m.control(), .alt = m.alt(), .command = m.control(), .super = m.super()}};
}

// The snapshot runs the key dispatch at once when nothing waits, so the
// focused element's raw-key handler hears modifier changes too.
void WindowHost::on_modifiers(platform::Modifiers modifiers) {
  modifiers_ = modifiers;
  if (keys::keyboard_event(*runtime_, modifiers_word(), std::nullopt, keys::kNoScanCode)) request_redraw();
}

void WindowHost::on_pointer(const platform::WindowEvent& event) {
  runtime::Runtime& rt = *runtime_;
  const float to_points = rt.scale > 0 ? 1.0f / rt.scale : 1.0f;
  if (const auto* moved = std::get_if<platform::PointerMoved>(&event)) {
    pointer::defer_move(rt, static_cast<float>(moved->position.x) * to_points,
                        static_cast<float>(moved->position.y) * to_points);
    take_drag_out();
  } else if (std::holds_alternative<platform::PointerLeft>(event)) {
    pointer::leave(rt);
  }
  apply_cursor();
  request_redraw();
}

void WindowHost::take_drag_out() {
  std::optional<window_state::DragOut> out = std::exchange(runtime_->input.pointer.pending_drag_out, std::nullopt);
  if (!out) return;
  std::optional<drag_out::DragImage> image = drag_image(out->rect);
  begin_drag_out({.key = std::move(out->key),
                  .host = drag_out_,
                  .waker = [handle = handle_] { handle->request(WakeKind::redraw); }},
                 std::move(image));
}

std::optional<drag_out::DragImage> WindowHost::drag_image(const el::Rect& rect) {
  if (!gpu_ || !renderer_ || !swapchain_) return std::nullopt;
  const surface::Configuration& config = swapchain_->config();
  return drag_out::readback({.context = *gpu_,
                             .renderer = *renderer_,
                             .width = config.width,
                             .height = config.height,
                             .clear = frame_clear_color(),
                             .scale = runtime_->scale,
                             .rect = rect});
}

void WindowHost::apply_cursor() {
  if (!window_) return;
  const runtime::Runtime& rt = *runtime_;
  el::Cursor::apply_os(cursor_, window_, pointer::cursor_at(rt), rt.input.pointer.inside);
}

void WindowHost::on_button(const platform::Button& b) {
  runtime::Runtime& rt = *runtime_;
  const std::optional<runtime::PressButton> button = press_button(b);
  if (!button) return;
  pointer::take_pending_move(rt);
  const el::Point at = rt.input.pointer.pos;
  if (b.state == platform::ButtonState::Pressed) {
    gesture::pointer_pressed(rt, *button, at.x, at.y);
    // The click sees the modifiers held at the press.
    if (button->kind == runtime::ButtonKind::primary) keys::queue_key_input(rt, modifiers_word());
  } else {
    gesture::pointer_released(rt, *button, at.x, at.y);
  }
  // What a press on a bare title-bar area asks of the window. A secondary
  // click there would open the desktop's window menu, which the windowing
  // layer does not offer; the request is dropped.
  const window_state::TitlebarRequest request =
      std::exchange(rt.input.pointer.titlebar_request, window_state::TitlebarRequest::none);
  if (button->kind == runtime::ButtonKind::primary && b.state == platform::ButtonState::Pressed) {
    if (request == window_state::TitlebarRequest::start_move) {
      (void)window_->drag_window();  // a window manager that refuses leaves the window where it is
    } else if (request == window_state::TitlebarRequest::toggle_maximize) {
      window_->set_maximized(!window_->is_maximized());
    }
  }
  apply_cursor();
  request_redraw();
}

void WindowHost::on_wheel(const platform::Wheel& wheel) {
  runtime::Runtime& rt = *runtime_;
  float dx = 0, dy = 0;
  bool precise = false;
  if (const auto* lines = std::get_if<platform::LineDelta>(&wheel.delta)) {
    dx = lines->x * kPointsPerLine;
    dy = lines->y * kPointsPerLine;
  } else if (const auto* pixels = std::get_if<platform::PixelDelta>(&wheel.delta)) {
    const double scale = rt.scale > 0 ? rt.scale : 1.0;
    dx = static_cast<float>(pixels->x / scale);
    dy = static_cast<float>(pixels->y / scale);
    precise = true;
  }
  const gesture::Phase phase = host_phase(wheel.phase);
  if (!rt.input.pointer.inside) {
    // Without a pointer position only the session's bounds are kept.
    if (phase == gesture::Phase::began) rt.wheel_begin();
    if (phase == gesture::Phase::ended) rt.wheel_end();
    return;
  }
  if (dx == 0 && modifiers_.shift()) std::swap(dx, dy);
  pointer::take_pending_move(rt);
  const el::Point at = rt.input.pointer.pos;
  if (modifiers_.control() && gesture::magnify_at(rt, at.x, at.y, dy)) {
    request_redraw();
    return;
  }
  gesture::queue_wheel(rt, {.dx = dx,
                            .dy = dy,
                            .x = at.x,
                            .y = at.y,
                            .phase = phase,
                            .modifiers = rt.input.modifiers,
                            .precise = precise});
  request_redraw();
}

// Gestures go on only while the pointer is over the window: they act on what
// is under it.
void WindowHost::on_pinch(const platform::Pinch& pinch) {
  runtime::Runtime& rt = *runtime_;
  pointer::take_pending_move(rt);
  if (!rt.input.pointer.inside) return;
  const el::Point at = rt.input.pointer.pos;
  gesture::queue_magnify(rt,
                         {.kind = input::GestureKind::magnify,
                          .value = static_cast<float>(pinch.delta),
                          .x = at.x,
                          .y = at.y,
                          .phase = host_phase(pinch.phase)},
                         at.x, at.y);
  request_redraw();
}

void WindowHost::on_rotation(const platform::Rotation& rotation) {
  runtime::Runtime& rt = *runtime_;
  pointer::take_pending_move(rt);
  if (!rt.input.pointer.inside) return;
  const el::Point at = rt.input.pointer.pos;
  gesture::queue_rotate(rt, static_cast<float>(rotation.delta), at.x, at.y, host_phase(rotation.phase));
  request_redraw();
}

}  // namespace kelp::windows
