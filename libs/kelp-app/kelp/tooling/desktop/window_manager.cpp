/*
 * Decides which window on the virtual desktop gets each scripted event, and keeps the windows'
 * stacking and focus in step. `stack_` lists window indexes from bottom to top; `key_` is the
 * window with the keys, and `active_` tells whether it has really been given the focus. A script
 * event first becomes a desktop point, then the routing picks a window, updates hover, capture and
 * focus, and passes the event on in that window's own coordinates. Settling carries out what the
 * windows ask for, then moves the keys off a window that can no longer take them.
 */
#include "kelp/tooling/desktop/window_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <variant>

namespace kelp::desktop {
namespace {

namespace kind = tooling::script::kind;
using tooling::script::ScriptEvent;

constexpr int kSettlePasses = 8;

json::Value number_or_null(double v) { return std::isfinite(v) ? json::Value(v) : json::Value(nullptr); }

}  // namespace

std::optional<PointerClass> pointer_class(const ScriptEvent& event) {
  return std::visit(
      [](const auto& k) -> std::optional<PointerClass> {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, kind::PointerMove>) return PointerClass::Move;
        if constexpr (std::is_same_v<K, kind::PrimaryPress> || std::is_same_v<K, kind::SecondaryPress> ||
                      std::is_same_v<K, kind::OtherPress>)
          return PointerClass::Press;
        if constexpr (std::is_same_v<K, kind::PrimaryRelease> || std::is_same_v<K, kind::SecondaryRelease> ||
                      std::is_same_v<K, kind::OtherRelease>)
          return PointerClass::Release;
        if constexpr (std::is_same_v<K, kind::Scroll> || std::is_same_v<K, kind::Fling> ||
                      std::is_same_v<K, kind::Wheel> || std::is_same_v<K, kind::Magnify> ||
                      std::is_same_v<K, kind::Rotate> || std::is_same_v<K, kind::SmartMagnify>)
          return PointerClass::ScrollOrGesture;
        if constexpr (std::is_same_v<K, kind::Resize>) return PointerClass::Other;
        return std::nullopt;
      },
      event.kind);
}

DesktopWindows::DesktopWindows(std::vector<std::unique_ptr<DesktopWindow>> windows, el::Point output_origin,
                               float scale)
    : windows_(std::move(windows)), output_origin_(output_origin), scale_(scale) {
  for (std::size_t i = 0; i < windows_.size(); ++i) stack_.push_back(i);
  sort_stack();
  // Searched from the top after the sort, so a window kept above the others gets the keys first.
  // With nothing that takes input `key_` stays empty.
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    if (!takes_input(*it)) continue;
    key_ = *it;
    windows_[*it]->set_focused(true);
    break;
  }
}

bool DesktopWindows::takes_input(std::size_t w) const {
  return windows_.at(w)->visible() && !windows_.at(w)->input_passes_through();
}

// Rounds to whole device pixels relative to the output: at scale 2 an offset of 10.3 gives
// round(20.6) / 2 = 10.5. Hit tests, element points and delivery all use this origin, so they
// agree with one another.
el::Point DesktopWindows::snapped_origin(std::size_t w) const {
  const Frame f = windows_.at(w)->frame();
  const auto snap = [this](double v, float origin) {
    return static_cast<float>(std::round((v - origin) * scale_) / scale_);
  };
  return {snap(f.x, output_origin_.x), snap(f.y, output_origin_.y)};
}

// On top of the windows of its own group; the `on_top` ones stay above.
void DesktopWindows::sort_stack() {
  if (stack_.size() < 2) return;
  // Stable, so windows keep their order within each group: with T kept above, A, T, B becomes A,
  // B, T.
  std::ranges::stable_sort(stack_, [this](std::size_t a, std::size_t b) {
    return !windows_[a]->on_top() && windows_[b]->on_top();
  });
}

void DesktopWindows::raise(std::size_t w) {
  std::erase(stack_, w);
  stack_.push_back(w);
  sort_stack();
}

void DesktopWindows::focus(std::size_t w) {
  if (key_ == w && active_) return;
  // While inactive, the old key window has already been told that it lost the focus, so it is not
  // told twice.
  if (key_ && *key_ != w && active_) windows_[*key_]->set_focused(false);
  windows_.at(w)->set_focused(true);
  key_ = w;
  active_ = true;
}

void DesktopWindows::raise_and_focus(std::size_t w, RaiseFocus flags) {
  if (flags.raise && windows_.at(w)->visible()) raise(w);
  if (flags.focus && takes_input(w)) focus(w);
}

void DesktopWindows::check_key_window() {
  if (key_ && takes_input(*key_)) return;
  std::optional<std::size_t> candidate;
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
    if (takes_input(*it)) {
      candidate = *it;
      break;
    }
  // Past the early return `key_` is empty or names a window that cannot be found again, so the two
  // are equal only when both are empty. While inactive the keys move without a word to the
  // windows; `set_active` tells the new one later.
  if (candidate != key_ && active_) {
    if (key_) windows_[*key_]->set_focused(false);
    if (candidate) windows_[*candidate]->set_focused(true);
  }
  key_ = candidate;
  // Only a lost key window drops the hover and the capture of hidden windows.
  if (hovered_ && !windows_[*hovered_]->visible()) hovered_.reset();
  if (pressed_in_ && !windows_[*pressed_in_]->visible()) pressed_in_.reset();
}

void DesktopWindows::settle(const displays::DisplayLayout& layout, double t) {
  for (int pass = 0; pass < kSettlePasses; ++pass) {
    // One window's handlers may ask something of another, so the round repeats. The key window is
    // checked after the whole round, once shows and hides are done.
    for (std::size_t w = 0; w < windows_.size(); ++w) raise_and_focus(w, windows_[w]->take_requests(layout, t));
    check_key_window();
    if (std::ranges::none_of(windows_, [](const auto& w) { return w->wants_another_pass(); })) return;
  }
  std::fprintf(stderr, "kelp: windows still made requests of each other after %d passes at t = %.3f; the rest wait a frame\n",
               kSettlePasses, t);
}

std::optional<std::size_t> DesktopWindows::window_at(el::Point p) const {
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    if (!takes_input(*it)) continue;
    const el::Point o = snapped_origin(*it);
    const Frame f = windows_[*it]->frame();
    // The right and bottom edges are outside: a window at 20, 200 wide, takes x = 219.5 but not
    // 220, so of two that touch only one matches.
    if (o.x <= p.x && o.y <= p.y && p.x < o.x + f.width && p.y < o.y + f.height) return *it;
  }
  return std::nullopt;
}

std::optional<el::Point> DesktopWindows::element_in_key_window(std::string_view key) const {
  if (!key_ || !windows_[*key_]->visible()) return std::nullopt;
  const std::optional<el::Point> at = windows_[*key_]->element_point(key);
  if (!at) return std::nullopt;
  const el::Point o = snapped_origin(*key_);
  return el::Point{o.x + at->x, o.y + at->y};
}

std::optional<el::Point> DesktopWindows::element_in_other_windows(std::string_view key) const {
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    if (*it == key_ || !windows_[*it]->visible()) continue;
    if (const std::optional<el::Point> at = windows_[*it]->element_point(key)) {
      const el::Point o = snapped_origin(*it);
      return el::Point{o.x + at->x, o.y + at->y};
    }
  }
  return std::nullopt;
}

std::optional<el::Point> DesktopWindows::resolve_point(const ScriptEvent& event) const {
  if (const auto* p = std::get_if<tooling::script::PointTarget>(&event.target)) return el::Point{p->x, p->y};
  if (const auto* k = std::get_if<tooling::script::KeyTarget>(&event.target)) {
    if (auto at = element_in_key_window(k->key)) return at;
    return element_in_other_windows(k->key);
  }
  // Without a target these happen where the pointer rests in the hovered window, or at (0, 0) when
  // there is no such place.
  if (pointer_class(event) == PointerClass::ScrollOrGesture) {
    if (!hovered_) return el::Point{};
    const std::optional<el::Point> inside = windows_[*hovered_]->pointer_position();
    if (!inside) return el::Point{};
    const el::Point o = snapped_origin(*hovered_);
    return el::Point{o.x + inside->x, o.y + inside->y};
  }
  // Relative to the last press on the desktop, as a drag needs: after a press at (100, 50) an
  // offset of (30, 0) gives (130, 50).
  const auto& offset = std::get<tooling::script::NoTarget>(event.target);
  return el::Point{last_press_point_.x + offset.dx, last_press_point_.y + offset.dy};
}

std::optional<std::string> DesktopWindows::deliver(std::size_t w, const ScriptEvent& event, el::Point p) {
  const el::Point o = snapped_origin(w);
  return windows_[w]->deliver_event(event, {p.x - o.x, p.y - o.y});
}

std::optional<std::string> DesktopWindows::route_pointer(const ScriptEvent& event, PointerClass cls, el::Point p) {
  if (cls == PointerClass::Press) last_press_point_ = p;
  // From press to release, moves stay with the window pressed in, even outside its frame: pressed
  // in a window at x = 20, a move to x = 300 arrives there as 280.
  const bool captured = (cls == PointerClass::Move || cls == PointerClass::Release) && pressed_in_;
  const std::optional<std::size_t> target = captured ? pressed_in_ : window_at(p);
  if (!captured && (cls == PointerClass::Move || cls == PointerClass::Press) && target != hovered_) {
    if (hovered_) windows_[*hovered_]->pointer_left();
    hovered_ = target;
  }
  if (cls == PointerClass::Press) {
    pressed_in_ = target;
    if (target) {
      raise(*target);
      focus(*target);
    } else {
      // The bare desktop takes the focus from every window.
      if (key_ && active_) windows_[*key_]->set_focused(false);
      // `key_` is kept, so `set_active(true)` can give the focus back to the same window.
      active_ = false;
    }
  }
  // `target` was chosen above, so the release itself still reaches the captured window.
  if (cls == PointerClass::Release) pressed_in_.reset();
  if (!target) return std::nullopt;
  return deliver(*target, event, p);
}

std::optional<std::string> DesktopWindows::route_file_drag(const ScriptEvent& event, el::Point p) {
  const auto& drag = std::get<kind::FileDrag>(event.kind);
  const bool leave = drag.phase == tooling::script::DragPhase::leave;
  const std::optional<std::size_t> target = leave ? file_drag_over_ : window_at(p);
  // The window the drag moves off gets a made-up leave before the new one hears of it. On a real
  // leave the two are the same, so it is sent once.
  if (file_drag_over_ && file_drag_over_ != target) {
    const ScriptEvent left{.time = event.time, .kind = kind::FileDrag{.phase = tooling::script::DragPhase::leave}};
    if (auto failed = windows_[*file_drag_over_]->deliver_event(left, {})) return failed;
  }
  file_drag_over_ = drag.phase == tooling::script::DragPhase::over ? target : std::nullopt;
  if (!target) return std::nullopt;
  return deliver(*target, event, p);
}

void DesktopWindows::set_active(bool active) {
  if (key_ && active_ && !active) windows_[*key_]->set_focused(false);
  if (key_ && !active_ && active) windows_[*key_]->set_focused(true);
  active_ = active;
}

json::Value DesktopWindows::snapshot(std::size_t w) const {
  const DesktopWindow& win = *windows_.at(w);
  const Frame f = win.frame();
  // Relative to the output but not snapped, unlike the origins used for input.
  json::Value::Array frame{number_or_null(f.x - output_origin_.x), number_or_null(f.y - output_origin_.y),
                           number_or_null(f.width), number_or_null(f.height)};
  return json::Value(json::Value::Object{{"focused", json::Value(key_ == w && active_)},
                                         {"frame", json::Value(std::move(frame))},
                                         {"key", json::Value(std::string(win.key()))},
                                         {"visible", json::Value(win.visible())}});
}

}  // namespace kelp::desktop
