// The window host's answers to its platform window's events.

#include <array>
#include <cmath>
#include <type_traits>
#include <utility>
#include <variant>

#include "kelp/input/queue.h"
#include "kelp/input/text_target.h"
#include "kelp/keys/host_queue.h"
#include "kelp/keys/key_entry.h"
#include "kelp/keys/key_up.h"
#include "kelp/runtime/reads/chrome_inset.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/text_render_mode.h"
#include "kelp/runtime/timing/host_glue.h"
#include "kelp/windows/reduce_motion.h"
#include "kelp/windows/screen_origin.h"
#include "kelp/windows/window/host.h"
#include "kelp/windows/window/transient_input.h"
#include "kelp/windows/window/input_method.h"
#include "kelp/windows/window/key_translation.h"
#include "kelp/windows/window/runtime_glue.h"

namespace kelp::windows {

namespace {
constexpr float kScaleEpsilon = 1.1920929e-7f;
constexpr float kOwnSizeSlop = 1.0f;  // points
}

void WindowHost::window_event(EventLoop& loop, WindowId id, const WindowEvent& wrapped) {
  const auto* event = std::any_cast<platform::WindowEvent>(&wrapped.payload);
  const bool is_redraw = event && std::holds_alternative<platform::RedrawRequested>(*event);
  if (!is_redraw) stats_.woken_since_redraw = true;
  if (!window_ || window_->id() != id || event == nullptr) return;
  if (!is_redraw) timer_redraw_ = false;
  // A move, a resize or a new scale may come with a new arrangement of the displays.
  if (std::holds_alternative<platform::Moved>(*event) || std::holds_alternative<platform::Resized>(*event) ||
      std::holds_alternative<platform::ScaleFactorChanged>(*event)) {
    read_primary_corner(loop);
  }
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, platform::Resized>) {
          on_resized(e.size);
          tell_accessibility();
        } else if constexpr (std::is_same_v<E, platform::Moved>) {
          if (apply_position()) request_redraw();
          if (std::fabs(window_->scale_factor() - runtime_->scale) > kScaleEpsilon) on_scale_changed();
          tell_accessibility();
        } else if constexpr (std::is_same_v<E, platform::CloseRequested>) {
          close(loop);
        } else if constexpr (std::is_same_v<E, platform::Focused>) {
          window_focused_ = e.focused;
          on_focused(loop, e.focused);
          tell_accessibility();
        } else if constexpr (std::is_same_v<E, platform::ModifiersChanged>) {
          on_modifiers(e.modifiers);
        } else if constexpr (std::is_same_v<E, platform::KeyboardInput>) {
          on_key(e);
        } else if constexpr (std::is_same_v<E, platform::PointerMoved> || std::is_same_v<E, platform::PointerLeft>) {
          on_pointer(*event);
        } else if constexpr (std::is_same_v<E, platform::Button>) {
          on_button(e);
        } else if constexpr (std::is_same_v<E, platform::Wheel>) {
          on_wheel(e);
        } else if constexpr (std::is_same_v<E, platform::Pinch>) {
          on_pinch(e);
        } else if constexpr (std::is_same_v<E, platform::Rotation>) {
          on_rotation(e);
        } else if constexpr (std::is_same_v<E, platform::Touch>) {
          on_touch(e);
        } else if constexpr (std::is_same_v<E, platform::Ime>) {
          on_input_method(e.event);
        } else if constexpr (std::is_same_v<E, platform::ScaleFactorChanged>) {
          apply_placement(loop);
          if (apply_position()) request_redraw();
          on_scale_changed();
        } else if constexpr (std::is_same_v<E, platform::ThemeChanged>) {
          if (apply_appearance()) request_redraw();
        } else if constexpr (std::is_same_v<E, platform::HoveredFile>) {
          input::file_drag::push_path(drops_, e.path.string(), false);
        } else if constexpr (std::is_same_v<E, platform::DroppedFile>) {
          input::file_drag::push_path(drops_, e.path.string(), true);
        } else if constexpr (std::is_same_v<E, platform::HoveredFileCancelled>) {
          input::file_drag::push_cancel(drops_);
        } else if constexpr (std::is_same_v<E, platform::Occluded>) {
          on_occluded(e.occluded);
        } else if constexpr (std::is_same_v<E, platform::VisibilityChanged>) {
          visible_ = e.visible;
        } else if constexpr (std::is_same_v<E, platform::RedrawRequested>) {
          redraw(loop);
        }
      },
      *event);
  publish();
}

void WindowHost::on_resized(platform::PhysicalSize size) {
  runtime::reset_window_insets(*runtime_);
  // 2. The runtime is active while the window can be seen.
  const bool active = visible_ && size.width != 0 && size.height != 0 && !occluded_ && !minimized();
  const bool was_displayed = displayed_;
  set_displayed(active);
  const bool just_displayed = active && !was_displayed;
  if (just_displayed) runtime_->needs_commit = true;
  if (size.width == 0 || size.height == 0) {
    // A window of no size counts as hidden until it has one again.
    retained_.reset();
    runtime::release_callback_hold(*runtime_);
    idle_ = true;
    return;
  }
  const bool moved = apply_position();
  const bool surface_changed = swapchain_ && swapchain_->resize(size.width, size.height);
  if (surface_changed) ensure_target();
  const float scale = window_->scale_factor();
  const float width = static_cast<float>(size.width) / scale, height = static_cast<float>(size.height) / scale;
  const bool differs = width != runtime_->viewport[0] || height != runtime_->viewport[1] ||
                       std::fabs(scale - runtime_->scale) > kScaleEpsilon;
  if (surface_changed || differs) {
    reset_transient_input(*runtime_, window_.get());
    // 5. A size the host asked for lands within a point of the request; any
    // other is the user's (or the window manager's).
    const std::optional<Points> asked = std::exchange(asked_size_, std::nullopt);
    const bool own = asked && std::fabs(width - asked->width) <= kOwnSizeSlop &&
                     std::fabs(height - asked->height) <= kOwnSizeSlop;
    if (own) {
      glue::resize(*runtime_, width, height, scale);
    } else {
      glue::resize_by_user(*runtime_, width, height, scale, size_request_.has_value());
      // The surface has the size the compositor or the user gave it from its
      // next frame on: content that travelled there from the old layout would
      // leave the rest of the surface bare (the tile sway gives a window just
      // mapped, a drag of its edge), so the new layout lands at once.
      runtime_->pending_tx.instant();
    }
    retained_.reset();
    request_redraw();
  } else if (just_displayed || moved) {
    request_redraw();
  }
}

void WindowHost::on_scale_changed() {
  const platform::PhysicalSize inner = window_->inner_size();
  if (inner.width == 0 || inner.height == 0) return;
  reset_transient_input(*runtime_, window_.get());
  const bool surface_changed = swapchain_ && swapchain_->resize(inner.width, inner.height);
  if (surface_changed) ensure_target();
  const float scale = window_->scale_factor();
  const float width = static_cast<float>(inner.width) / scale, height = static_cast<float>(inner.height) / scale;
  if (surface_changed || width != runtime_->viewport[0] || height != runtime_->viewport[1] ||
      std::fabs(scale - runtime_->scale) > kScaleEpsilon) {
    glue::resize_by_user(*runtime_, width, height, scale, size_request_.has_value());
    runtime::reset_window_insets(*runtime_);
    retained_.reset();
    request_redraw();
  }
}

bool WindowHost::apply_position() {
  // Presses and drags report screen coordinates from the window's content
  // origin. Wayland gives a window no place on the screen: the origin stays
  // unknown there, and drags say that their screen coordinates are unknown.
  const std::optional<platform::PhysicalPosition> inner = window_->inner_position();
  runtime_->input.device_origin =
      inner ? std::optional(std::array<std::int32_t, 2>{inner->x, inner->y}) : std::nullopt;
  if (!inner) return false;
  // The elements that watch where they are on the screen hear of the move in the
  // next frame, counted from the primary display's corner. Without a position
  // (Wayland) they keep the origin last known, the screen's corner unless one was
  // ever reported.
  const el::Point at = screen_origin::in_points(*inner, primary_corner_, window_->scale_factor());
  return runtime_->services.reads->set_window_origin(*runtime_, at.x, at.y);
}

void WindowHost::read_primary_corner(EventLoop& loop) {
  if (platform::EventLoop* p = loop.platform()) primary_corner_ = screen_origin::primary_corner(p->displays());
}

void WindowHost::on_focused(EventLoop& loop, bool focused) {
  glue::set_window_focus(*runtime_, focused);
  // The user may have changed the desktop's animation setting while the
  // window was in the background.
  read_animation_setting();
  write_text_render_mode();
  runtime::reset_window_insets(*runtime_);
  // A composition in progress ends with the focus; the input-method step
  // of the sync turns the platform's input method off.
  if (!focused) input::queue_ime_reset(*runtime_);
  sync(loop);
  if (closed_) return;
  request_redraw();
}

void WindowHost::on_key(const platform::KeyboardInput& input) {
  // Keys the platform makes up when focus moves were never typed here.
  if (input.synthetic) return;
  const platform::KeyEvent& platform_key = input.event;
  const bool pressed = platform_key.state == platform::KeyState::Pressed;
  std::optional<el::Key> k = translate_key(platform_key, modifiers_);
  std::optional<el::KeyEvent> key;
  if (k) key = with_modifiers(std::move(*k), modifiers_);
  // A key whose physical key is known, and any key the platform could not
  // name, enters through the keyboard entry: the focused element's raw-key
  // handler hears the key word first, then the logical key goes through the
  // focus dispatch (a press) or to the key-up handlers (a release).
  const input::KeyWord word = key_word(platform_key, modifiers_);
  const bool unidentified = std::holds_alternative<platform::UnidentifiedKey>(platform_key.logical);
  if (word.code || unidentified) {
    if (keys::keyboard_event(*runtime_, word, std::move(key), keys::kNoScanCode)) request_redraw();
    return;
  }
  // Without a physical key the logical key is queued on its own.
  if (!key) return;
  if (!pressed) {
    if (gesture::queue_key_up(*runtime_, std::move(*key))) request_redraw();
    return;
  }
  if (ask_for_paste(*key)) return;
  if (platform_key.repeat) {
    input::queue_key_repeat(*runtime_, std::move(*key));
  } else {
    input::queue_event(*runtime_, std::move(*key), 0);
  }
  request_redraw();
}

void WindowHost::read_animation_setting() {
  const bool reduce = appearance::desktop_reduce_motion();
  if (runtime_->reduced_motion == reduce) return;
  runtime_->reduced_motion = reduce;
  runtime_->needs_commit = true;
}

void WindowHost::write_text_render_mode() {
  const std::uint8_t mode = spec_.text_render_mode.value_or(runtime::kDefaultTextRenderMode);
  if (runtime_->text_render_mode == mode) return;
  runtime_->text_render_mode = mode;
  runtime_->needs_commit = true;
}

bool WindowHost::ask_for_paste(const el::KeyEvent& key) {
  const std::optional<input::PasteTaker> taker = input::paste_shortcut_taker(*runtime_, key);
  if (!taker) return false;
  const el::PasteMode purpose = input::text_input_purpose(*runtime_, taker->field_key);
  requests_.send({.key = taker->field_key, .purpose = purpose});
  return true;
}

// The input method's own switching off queues no refresh: the host's step
// is what switched it.
void WindowHost::on_input_method(const platform::ImeEvent& event) {
  std::optional<input::ImeEvent> e = runtime_ime_event(event);
  if (!e) return;
  input::push_ime_event(*runtime_, std::move(*e));
  request_redraw();
}

void WindowHost::on_occluded(bool occluded) {
  const bool was = occluded_;
  occluded_ = occluded;
  next_draw_.reset();
  retained_.reset();
  backoff_ = pacing::backoff_floor;
  if (visible_) {
    if (occluded) {
      set_displayed(false);
      runtime::release_callback_hold(*runtime_);
      idle_ = true;
      return;
    }
    if (!minimized()) set_displayed(true);
  } else {
    set_displayed(false);
  }
  runtime::reset_window_insets(*runtime_);
  if (was) {
    runtime_->needs_commit = true;
    request_redraw();
  } else if (glue::pending_work(*runtime_)) {
    request_redraw();
  }
}

}  // namespace kelp::windows
