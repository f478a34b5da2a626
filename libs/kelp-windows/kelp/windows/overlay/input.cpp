// An overlay's input and the application's requests: which parts of the
// overlay take pointer input, the pointer's shape, the window's pointer events
// and the requests queued through the overlay's handle.

#include <type_traits>
#include <utility>
#include <variant>

#include "kelp/commit/flat_node.h"
#include "kelp/input/queue.h"
#include "kelp/keys/dispatch.h"
#include "kelp/keys/host_queue.h"
#include "kelp/keys/key_up.h"
#include "kelp/keys/secondary_button.h"
#include "kelp/keys/window_focus.h"
#include "kelp/pointer/pointer.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/text_render_mode.h"
#include "kelp/runtime/timing/clock.h"
#include "kelp/windows/app/run_update.h"
#include "kelp/windows/overlay/host.h"
#include "kelp/windows/overlay/layer_window.h"
#include "kelp/windows/overlay/xwayland.h"
#include "kelp/windows/reduce_motion.h"
#include "kelp/windows/window/key_translation.h"
#include "kelp/windows/window/runtime_glue.h"

namespace kelp::windows::overlay {

using runtime::timing::monotonic_now;

namespace {

// Control fills both ctrl and command, so a binding on either one answers to the Control key.
// Ctrl+Shift gives shift, ctrl and command set, with alt and super clear.
input::Modifiers key_modifiers(platform::Modifiers m) {
  return {.shift = m.shift(), .ctrl = m.control(), .alt = m.alt(), .command = m.control(), .super = m.super()};
}

// A held press counts as a gesture. While it lasts, a change of input mode waits, the cursor
// ignores the hit regions, and observed moves outside the overlay still reach the runtime.
bool tracks_gesture(const runtime::Runtime& rt) { return rt.input.pointer.press.has_value(); }

}  // namespace

// Built anew from the hit regions of the last paint, in the same coordinates as the runtime's
// pointer position, which apply_cursor() compares them with. Nothing painted that takes input
// means an empty list.
std::vector<PointRect> OverlayHost::interactive_rects() const {
  std::vector<PointRect> out;
  for (const window_state::HitRegion& r : runtime_->input.painted.hit_regions) {
    out.push_back({r.rect.x0, r.rect.y0, r.rect.x1, r.rect.y1});
  }
  return out;
}

// Exactly one of three routes is taken: the layer surface, the XWayland window, or the companion.
// The first that exists returns, so the order of the tests decides. With no surface the layer test
// gives null and the later routes are still tried.
void OverlayHost::push_input_rects() {
  if (auto* layer = surface_ ? dynamic_cast<LayerWindow*>(surface_->window.get()) : nullptr) {
    layer->layer().set_input_mode(effective_input());
    static_cast<void>(layer->layer().set_input_region(interactive_rects()));
    return;
  }
  // Only the rectangles go here; the mode itself reaches this window from apply_input_mode().
  if (xwayland::XWaylandWindow* x = xwayland_window()) {
    x->set_input_rects(interactive_rects());
    return;
  }
  if (!companion_) return;
  // The companion can be there before the surface is; until then the runtime's scale is used.
  const float scale = surface_ ? surface_->scale : runtime_->scale;
  if (effective_input() == InputMode::Regions) companion_->set_input_rects(interactive_rects(), scale);
  // The shape is handed over as a callback that captures this, so it may be called only while this
  // host is alive and at its address.
  companion_->set_drawn_shape([this] { return drawn_shape(); }, scale);
}

std::vector<RoundedBox> OverlayHost::drawn_shape() const {
  // A region that takes input stays in the window even where nothing is drawn on it.
  return drawn_boxes(runtime_->nodes, runtime_->input.painted, effective_input() == InputMode::Regions);
}

// A change that arrives during a press stays in pending_input_mode_ and is tried again by later
// calls: from sync() on each pass, after a left button event and after a drag out begins. A mode
// asked for in mid-drag therefore lands once the press is gone, and the input area does not change
// under the gesture.
void OverlayHost::apply_input_mode() {
  if (tracks_gesture(*runtime_) || !pending_input_mode_) return;
  // The exchange empties the pending slot, so further calls return early until another request
  // fills it.
  input_mode_ = *std::exchange(pending_input_mode_, std::nullopt);
  const InputMode effective = effective_input();
  if (companion_) companion_->set_input(effective);
  if (xwayland::XWaylandWindow* x = xwayland_window()) x->set_input(effective);
  push_input_rects();
}

// Narrows "inside" step by step: shown and taking input, then within the overlay's size, then on a
// hit region if the mode is Regions. Outside, the cursor falls back to the default. Bounds are
// half open: in an overlay 200 wide, x = 199.5 is inside and x = 200 is not.
void OverlayHost::apply_cursor() {
  const std::shared_ptr<platform::PlatformWindow>& w = window();
  if (!w) return;
  const window_state::PointerState& ptr = runtime_->input.pointer;
  const el::Point p = ptr.pos;
  bool inside = shown_ && effective_input() != InputMode::PassThrough && ptr.inside && p.x >= 0 && p.x < size_.width &&
                p.y >= 0 && p.y < size_.height;
  // During a gesture the region test is skipped, so a drag that slips off its region keeps its
  // cursor instead of flickering to the default.
  if (inside && effective_input() == InputMode::Regions && !tracks_gesture(*runtime_)) {
    inside = std::ranges::any_of(interactive_rects(), [&](const PointRect& r) {
      // Right and bottom edges are excluded, so neighbours do not share a point: with regions 0 to
      // 50 and 50 to 100, x = 50 belongs to the second alone.
      return r.x0 <= p.x && p.x < r.x1 && r.y0 <= p.y && p.y < r.y1;
    });
  }
  const std::optional<el::Cursor> cursor = inside ? pointer::cursor_at(*runtime_) : std::nullopt;
  if (is_layer()) {
    // The layer surface sends only what changed since the pointer entered.
    static_cast<LayerWindow&>(*w).layer().set_cursor(cursor.value_or(el::Cursor{}));
    return;
  }
  const el::CursorKind kind = cursor ? cursor->kind : el::CursorKind::Default;
  // applied_cursor_ holds the last kind sent, so the window is called only when the kind changes.
  // The layer route above returns first and does not use this cache.
  if (applied_cursor_ == kind) return;
  applied_cursor_ = kind;
  w->set_cursor_icon(el::cursor_name(kind));
}

// With a position, a press first moves the pointer there, so the inside test sees the new place.
// Without one, the last known position is used, and nothing is delivered if the pointer is
// outside. A release with a position is delivered even outside, which lets a drag that left the
// overlay end.
void OverlayHost::button(bool pressed, std::optional<el::Point> position) {
  runtime::Runtime& rt = *runtime_;
  if (pressed) {
    if (position) pointer::motion(rt, true, position->x, position->y);
    if (rt.input.pointer.inside) pointer::button(rt, rt.input.pointer.pos.x, rt.input.pointer.pos.y);
  } else if (position) {
    pointer::button_release(rt, position->x, position->y);
  } else if (rt.input.pointer.inside) {
    pointer::button_release(rt, rt.input.pointer.pos.x, rt.input.pointer.pos.y);
  }
  frame_needed_ = true;
}

// Called after pointer moves, since a move can turn a press into a drag out. The exchange clears
// the request, so each one is handled once.
void OverlayHost::take_drag_out() {
  std::optional<window_state::DragOut> out = std::exchange(runtime_->input.pointer.pending_drag_out, std::nullopt);
  if (!out) return;
  frame_needed_ = true;
  // The completion shares drag_out_, whose outcomes sync() looks for; the waker stays null unless
  // the status has one to copy.
  DragCompletion completion{.key = std::move(out->key), .host = drag_out_, .waker = nullptr};
  if (!surface_ || is_layer()) {
    // Only a windowing-library window could start a platform drag.
    drag_out_done(std::move(completion), input::DragOutcome::cancelled);
    return;
  }
  if (const OverlayStatus::Waker w = status_->waker()) completion.waker = *w;
  begin_drag_out(std::move(completion));
  // Starting the drag may have ended the press, so a mode held back by it gets its chance here. If
  // the press is still held, this call does nothing.
  apply_input_mode();
  apply_cursor();
}

// Takes events whose coordinates are already in the overlay's points: they are passed on
// undivided, unlike the pixel positions in on_window_event().
void OverlayHost::platform_event(const OverlayInputEvent& event) {
  runtime::Runtime& rt = *runtime_;
  window_state::PointerState& ptr = rt.input.pointer;
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, PointerMove>) {
          if (pointer::moved_needs_frame(rt, e.x, e.y)) frame_needed_ = true;
          take_drag_out();
        } else if constexpr (std::is_same_v<E, PointerLeave>) {
          pointer::leave(rt);
          frame_needed_ = true;
        } else if constexpr (std::is_same_v<E, PointerButton>) {
          // A move may still be waiting for a frame. It is taken before the button so that the
          // inside test and the position below are those of the click, not of an earlier place.
          pointer::take_pending_move(rt);
          if (ptr.inside) pointer_button(e.button, e.pressed, ptr.pos);
          frame_needed_ = true;
        } else if constexpr (std::is_same_v<E, KeyDown>) {
          static_cast<void>(input::queue_event(rt, el::KeyEvent(e.key), 0));
          frame_needed_ = true;
        } else if constexpr (std::is_same_v<E, KeyUp>) {
          if (gesture::queue_key_up(rt, e.key)) frame_needed_ = true;
        } else if constexpr (std::is_same_v<E, KeyboardInput>) {
          key_entry(e.word, e.key);
        }
      },
      event);
}

// Any button other than Primary takes the secondary path. The inside test is left to the callers,
// which make it before calling.
void OverlayHost::pointer_button(OverlayButton which, bool pressed, el::Point at) {
  runtime::Runtime& rt = *runtime_;
  if (which == OverlayButton::Primary) {
    if (pressed) {
      pointer::button(rt, at.x, at.y);
    } else {
      pointer::button_release(rt, at.x, at.y);
    }
  } else if (pressed) {
    secondary::on_secondary_press(rt, at.x, at.y);
  } else {
    secondary::on_secondary_release(rt, at.x, at.y);
  }
}

// Tells whether a key release could still matter: during a composition, with events queued, or
// with a commit due. Both key paths use it to decide if a release carries its key along.
bool OverlayHost::runtime_busy() const {
  runtime::Runtime& rt = *runtime_;
  return focus::composing(rt) || !rt.events.empty() || rt.needs_commit;
}

void OverlayHost::key_entry(const input::KeyInput& word, std::optional<el::KeyEvent> key) {
  const auto* k = std::get_if<input::KeyWord>(&word);
  // A release nobody waits for does not keep its text around.
  if (key && !(k != nullptr && k->pressed) && !runtime_busy()) {
    // Wiped before the reset, because afterwards there is no object left to wipe. The key word
    // itself still goes to keyboard_event() below, only without its key.
    gesture::wipe_key(*key);
    key.reset();
  }
  if (keys::keyboard_event(*runtime_, word, std::move(key), keys::kNoScanCode)) frame_needed_ = true;
}

// One pass over everything that came in since the last. Results from outside come first, then the
// application's requests and messages, then geometry, visibility, input mode and keyboard focus,
// so each later step sees the state left by the earlier ones. Where a hidden overlay has work,
// tick() is called directly here as well as a frame being marked.
void OverlayHost::sync(EventLoop& loop) {
  runtime::Runtime& rt = *runtime_;
  // Clipboard answers that came back become the runtime's paste events.
  if (requests_.deliver(rt)) {
    frame_needed_ = true;
    tick(monotonic_now());
  }
  if (popups_pending()) {
    frame_needed_ = true;
    if (!shown_) tick(monotonic_now());
  }
  // timer_wake_ has to be decided before frame_needed_ is set, because it asks whether this wake
  // is the sole reason for a frame. If a clipboard answer above already set frame_needed_, the
  // flag is left alone.
  if (rt.active && wants_frame()) {
    // A wake alone (a live value, the application's tick) may leave the
    // frame as it was: like a frame deadline, it is compared with the last
    // frame before anything is drawn.
    if (idle_ && !frame_needed_ && !glue::pending_work(rt)) timer_wake_ = true;
    frame_needed_ = true;
  }
  if (drag_out_->has_outcomes()) {
    frame_needed_ = true;
    if (!shown_) tick(monotonic_now());
  }
  OverlayRequests r = status_->take_requests();
  // A redraw the application asked for (its tick) runs the frame's hooks; a
  // frame that shows nothing new is then compared with the last one and not
  // drawn, as after a live value's wake.
  if (r.redraw && rt.active) {
    if (idle_ && !frame_needed_ && !glue::pending_work(rt)) timer_wake_ = true;
    frame_needed_ = true;
  }
  if (r.input) {
    // A newer request replaces one still waiting: two modes asked for during one press leave only
    // the last to be applied.
    pending_input_mode_ = *r.input;
    apply_input_mode();
  }
  if (r.allow_xwayland) allow_xwayland_ = *r.allow_xwayland;
  if (r.observe_pointer) {
    observe_pointer_ = *r.observe_pointer;
    if (companion_) companion_->set_observe_pointer(observe_pointer_);
  }
  if (r.position_mode) spec_.position_mode = *r.position_mode;
  if (r.display) spec_.display = *r.display;
  // The inbox's messages, in posting order; one that changed the state or
  // asked for something has its transaction applied.
  bool changed = false;
  // run_update() must stay on the left of the ||. With the operands swapped, the first message
  // that changed something would short-circuit the rest, and they would be cleared without having
  // run.
  for (AppMessage& message : r.messages) changed = run_update(rt, message) || changed;
  r.messages.clear();
  if (r.commit) rt.needs_commit = true;
  if (changed || r.commit) {
    rt.needs_commit = true;
    frame_needed_ = true;
    if (!shown_) tick(monotonic_now());
  } else if (open_popups() || !rt.events.empty()) {
    frame_needed_ = true;
    if (!shown_) tick(monotonic_now());
  }
  // Geometry.
  Declared declared = spec_.declared;
  // Requests are laid over a copy of the declared geometry, and the copy is compared with the
  // original below. Asking for an inset of 12 when it is already 12 changes nothing and moves no
  // window.
  if (r.inset_1) declared.anchored.inset1 = *r.inset_1;
  if (r.horizontal_edge) {
    declared.anchored.h = r.horizontal_edge->first;
    declared.anchored.inset2 = r.horizontal_edge->second;
  }
  if (r.vertical_edge) declared.anchored.v = *r.vertical_edge;
  if (r.size) {
    declared.width = r.size->width;
    declared.height = r.size->height;
  }
  const bool geometry_changed = declared.width != spec_.declared.width || declared.height != spec_.declared.height ||
                                declared.anchored.h != spec_.declared.anchored.h ||
                                declared.anchored.v != spec_.declared.anchored.v ||
                                declared.anchored.inset1 != spec_.declared.anchored.inset1 ||
                                declared.anchored.inset2 != spec_.declared.anchored.inset2;
  // A new display or position mode forces a placement even with equal numbers, since the same
  // geometry can mean another place.
  if (geometry_changed || r.display || r.position_mode) {
    spec_.declared = declared;
    // fit_to_display() may change size_. If it does not, the window is only placed again and its
    // surface matched to the window's current scale; a window still pending is just placed. If it
    // does, resize() takes over.
    const Size before = size_;
    fit_to_display(loop);
    if (size_ == before) {
      if (surface_) {
        place_window(loop, *surface_->window);
        resize_surface(surface_->window->scale_factor());
      } else if (pending_window_) {
        place_window(loop, *pending_window_);
      }
    } else {
      resize(loop);
    }
  }
  // Comes after the geometry, so a window made here starts from the updated spec, and the steps
  // below read shown_ as this call leaves it.
  create_or_hold(loop, r.visibility);
  if (r.follow_pointer && shown_ && companion_) {
    if (const std::optional<PointerPosition> at = companion_->pointer_position()) follow_pointer(loop, *at);
  }
  // Runs even when this pass brought no mode request, to pick up one that a press held back
  // earlier.
  apply_input_mode();
  if (shown_ && companion_) {
    // An overlay that needs the pointer watched says whether its watcher runs.
    status_->set_pointer_capability(!companion_->needs_watcher() || companion_->watcher_runs() ? 1 : 4);
  }
  // is_layer() guards the unchecked cast; on other windows a request for the keyboard has no
  // effect here.
  if (r.focus_keyboard && shown_ && spec_.keyboard && is_layer()) {
    static_cast<void>(static_cast<LayerWindow&>(*surface_->window).layer().request_keyboard());
  }
}

// Feeds the runtime from the companion's pointer watch rather than from window events. No reported
// movement means nothing to do.
void OverlayHost::observed_pointer(EventLoop& loop) {
  if (!surface_ || !companion_) return;
  const std::optional<std::pair<float, float>> at = companion_->pointer_moved(surface_->scale);
  if (!at) return;
  runtime::Runtime& rt = *runtime_;
  const auto [x, y] = *at;
  const bool inside = x >= 0 && x < size_.width && y >= 0 && y < size_.height;
  // A plain pointer outside counts as having left, but one with a press held is still passed on as
  // a move, so a drag goes on beyond the overlay's edges.
  if (!tracks_gesture(rt) && !inside) {
    if (rt.input.pointer.inside) pointer::leave(rt);
    frame_needed_ = true;
  } else {
    if (pointer::moved_needs_frame(rt, x, y)) frame_needed_ = true;
    take_drag_out();
  }
  if (observe_pointer_) {
    const float s = surface_->scale > 0 ? surface_->scale : 1.0f;
    if (const std::optional<std::pair<std::int32_t, std::int32_t>> origin = companion_->origin()) {
      // Turns the point back into global pixels: with the origin at 1920, x = 100 and a scale of
      // 1.5, the pointer is at 2070.
      follow_pointer(loop, PointerPosition{.x = origin->first + double(x * s), .y = origin->second + double(y * s)});
    }
  }
}

// Moves an overlay declared as UnderPointer to another display when display_to_follow() names one.
// Without a target the overlay stays where it is. Layer surfaces are left out.
void OverlayHost::follow_pointer(EventLoop& loop, PointerPosition global) {
  if (!std::holds_alternative<UnderPointer>(spec_.display) || !surface_ || is_layer()) return;
  const std::vector<Display> all = displays(loop);
  std::optional<std::uint64_t> current;
  if (const std::optional<platform::Display> on = surface_->window->current_display()) current = on->id;
  const std::optional<std::size_t> target = display_to_follow(all, current, global);
  if (!target) return;
  // Sized and placed on that display for the moment; later placements follow the pointer again.
  spec_.display = OnDisplay{all[*target].identity};
  fit_to_display(loop);
  resize(loop);
  // Put back last. If OnDisplay stayed in the spec, the first test of this function would end
  // every later call and the overlay would stop following.
  spec_.display = UnderPointer{};
}

void OverlayHost::window_event(EventLoop& loop, WindowId id, const WindowEvent& wrapped) {
  // The pointer form of any_cast gives null for a payload of another type instead of throwing, so
  // foreign events are dropped on the next line.
  const auto* event = std::any_cast<platform::WindowEvent>(&wrapped.payload);
  if (event == nullptr) return;
  // Set before the ownership test, so events of other windows count as wakes too; a redraw request
  // does not.
  if (!std::holds_alternative<platform::RedrawRequested>(*event)) stats_.woken_since_redraw = true;
  if (!owns_window(id)) return;
  on_window_event(loop, *event);
}

// A return inside the visitor leaves only the visitor. Pointer events are dropped while the
// overlay is hidden or passes input through.
void OverlayHost::on_window_event(EventLoop& loop, const platform::WindowEvent& event) {
  runtime::Runtime& rt = *runtime_;
  const bool pass_through = effective_input() == InputMode::PassThrough;
  const float scale = surface_ ? surface_->window->scale_factor() : 1.0f;
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, platform::Focused>) {
          window_focus(e.focused);
        } else if constexpr (std::is_same_v<E, platform::ThemeChanged>) {
          const bool dark = e.theme == platform::Theme::Dark;
          system_dark_ = dark;
          // A commit is asked for only when the theme really differs from the runtime's; the frame
          // is asked for either way.
          if (rt.dark != dark) {
            rt.dark = dark;
            rt.needs_commit = true;
          }
          frame_needed_ = true;
        } else if constexpr (std::is_same_v<E, platform::ModifiersChanged>) {
          if (!shown_) return;
          // Kept because later key events are translated with these modifiers in window_key().
          modifiers_ = e.modifiers;
          if (keys::keyboard_event(rt, input::ModifiersWord{key_modifiers(modifiers_)}, std::nullopt,
                                   keys::kNoScanCode)) {
            frame_needed_ = true;
          }
        } else if constexpr (std::is_same_v<E, platform::KeyboardInput>) {
          if (shown_ && spec_.keyboard && !e.synthetic) window_key(e.event);
        } else if constexpr (std::is_same_v<E, platform::PointerMoved>) {
          if (!shown_ || pass_through) return;
          const float s = scale > 0 ? scale : 1.0f;
          // Window positions are in pixels and the runtime works in points: 300 pixels at a scale
          // of 1.5 become 200 points.
          if (pointer::moved_needs_frame(rt, static_cast<float>(e.position.x) / s,
                                         static_cast<float>(e.position.y) / s)) {
            frame_needed_ = true;
          }
          take_drag_out();
        } else if constexpr (std::is_same_v<E, platform::PointerLeft>) {
          if (!shown_ || pass_through) return;
          pointer::leave(rt);
          frame_needed_ = true;
        } else if constexpr (std::is_same_v<E, platform::Button>) {
          if (!shown_ || pass_through) return;
          const bool pressed = e.state == platform::ButtonState::Pressed;
          pointer::take_pending_move(rt);
          if (e.button == platform::MouseButton::Left) {
            // No position is passed, so button() uses the runtime's own, brought up to date by
            // take_pending_move() above. The mode is applied afterwards because a release may have
            // ended the press it waited for.
            button(pressed, std::nullopt);
            apply_input_mode();
          } else if (e.button == platform::MouseButton::Right && rt.input.pointer.inside) {
            pointer_button(OverlayButton::Secondary, pressed, rt.input.pointer.pos);
            frame_needed_ = true;
          }
        } else if constexpr (std::is_same_v<E, platform::ScaleFactorChanged>) {
          // The window keeps its size in points, so it grows or shrinks in
          // pixels about its old corner: placed again, it keeps its anchored
          // place on the display (a pill at the bottom stays on the screen).
          if (surface_) place_window(loop, *surface_->window);
          if (shown_ && companion_) companion_->sync();
          if (shown_ && gpu_) resize_surface(static_cast<float>(e.scale_factor));
        } else if constexpr (std::is_same_v<E, platform::Resized> || std::is_same_v<E, platform::RedrawRequested>) {
          // Only a resize moves the companion along; a redraw request shares the branch just for
          // reassert_look().
          if (shown_ && companion_ && std::is_same_v<E, platform::Resized>) companion_->sync();
          if (shown_) reassert_look();
        } else if constexpr (std::is_same_v<E, platform::Moved>) {
          if (shown_ && companion_) companion_->sync();
        }
      },
      event);
  static_cast<void>(loop);
}

// The transaction's boolean serves as the focus handler's return channel. It is emptied before the
// call, so that a value found afterwards is the handler's answer and not a setting left from
// earlier.
void OverlayHost::window_focus(bool focused) {
  runtime::Runtime& rt = *runtime_;
  // The application's focus handler answers in its transaction's boolean
  // setting: false asks the overlay to hide.
  const std::optional<bool> earlier = std::exchange(rt.pending_tx.bool_setting, std::nullopt);
  keys::set_window_focus(rt, focused);
  // Examples of the merge below: earlier true and answer false leaves true, earlier false and
  // answer true leaves true, and no answer restores the earlier value. The answer is kept apart in
  // focus_request, so a false still hides the overlay even when true stays in the transaction.
  const std::optional<bool> focus_request = rt.pending_tx.bool_setting;
  // The answer stays in the frame's transaction as a later one would merge:
  // a set value over an unset one, true over false.
  if (!focus_request || (earlier && *earlier && !*focus_request)) {
    rt.pending_tx.bool_setting = earlier;
  }
  frame_needed_ = true;
  // Comparing the optional with false matches only an explicit false; no answer does not hide. The
  // shown test comes after it because hide() may have changed the state.
  if (focus_request == false) hide();
  if (!shown_) return;
  read_animation_setting();
  write_text_render_mode();
  reassert_look();
  // A composition in progress ends with the focus.
  if (!focused) rt.events.push(runtime::InputEvent(runtime::EventKind::focus_lost));
}

// Read again on focus changes while shown, which catches a desktop setting altered in the
// meantime. An equal value returns early and costs no commit.
void OverlayHost::read_animation_setting() {
  const bool reduce = appearance::desktop_reduce_motion();
  if (runtime_->reduced_motion == reduce) return;
  runtime_->reduced_motion = reduce;
  runtime_->needs_commit = true;
  frame_needed_ = true;
}

// An overlay declares no text rendering mode: its text is drawn as that of
// a window that declares none.
void OverlayHost::write_text_render_mode() {
  if (runtime_->text_render_mode == runtime::kDefaultTextRenderMode) return;
  runtime_->text_render_mode = runtime::kDefaultTextRenderMode;
  runtime_->needs_commit = true;
  frame_needed_ = true;
}

void OverlayHost::window_key(const platform::KeyEvent& event) {
  runtime::Runtime& rt = *runtime_;
  const bool pressed = event.state == platform::KeyState::Pressed;
  std::optional<el::KeyEvent> key;
  // A press is always translated, a release only while the runtime is busy, so key stays empty for
  // releases nobody waits for.
  if (pressed || runtime_busy()) {
    if (std::optional<el::Key> k = translate_key(event, modifiers_)) key = with_modifiers(std::move(*k), modifiers_);
  }
  // An event with a key code goes through keyboard_event() whole, even if key is empty. The code
  // below serves only events without one, where the translated key is all there is to deliver.
  if (const input::KeyWord word = key_word(event, modifiers_); word.code) {
    if (keys::keyboard_event(rt, word, std::move(key), keys::kNoScanCode)) frame_needed_ = true;
    return;
  }
  if (!key) return;
  // Releases are sorted out first, so the repeat test below sees presses only. A repeated press
  // goes in through push_window_event(), a first one through queue_event().
  if (!pressed) {
    if (gesture::queue_key_up(rt, std::move(*key))) frame_needed_ = true;
    return;
  }
  if (event.repeat) {
    input::push_window_event(rt, std::move(*key));
  } else {
    input::queue_event(rt, std::move(*key), 0);
  }
  frame_needed_ = true;
}

}  // namespace kelp::windows::overlay
