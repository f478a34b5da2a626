#pragma once
// The small window manager of the virtual desktop: the stacking order, the
// key window, which window a scripted pointer or file-drag event lands on,
// the raise and focus of a pressed window, element lookup for script
// events, and the requests windows make of each other until they settle.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"
#include "kelp/el/shape.h"
#include "kelp/tooling/desktop/displays.h"
#include "kelp/tooling/script/script_event.h"

namespace kelp::desktop {

struct Frame {
  double x = 0, y = 0;           // origin, points of the global desktop space
  double width = 0, height = 0;  // points
  bool operator==(const Frame&) const = default;
};

// What a window asks of the manager once its requests are carried out.
struct RaiseFocus {
  bool raise = false, focus = false;
  bool operator==(const RaiseFocus&) const = default;
};

// One window as the manager sees it.
class DesktopWindow {
 public:
  virtual ~DesktopWindow() = default;
  virtual std::string_view key() const = 0;
  virtual Frame frame() const = 0;
  virtual bool visible() const = 0;
  // Drawn, but takes neither pointer hits nor key focus.
  virtual bool input_passes_through() const = 0;
  // Stays above the windows without it.
  virtual bool on_top() const = 0;
  virtual void set_focused(bool focused) = 0;
  // Carries out the window's pending requests (placements and commands).
  virtual RaiseFocus take_requests(const displays::DisplayLayout& layout, double t) = 0;
  virtual bool wants_another_pass() const = 0;
  // A script event at a point in window points; the message ends the run.
  virtual std::optional<std::string> deliver_event(const tooling::script::ScriptEvent& event, el::Point at) = 0;
  virtual void pointer_left() = 0;
  // Where the window's pointer is while it is inside, window points.
  virtual std::optional<el::Point> pointer_position() const = 0;
  virtual std::optional<el::Point> element_point(std::string_view key) const = 0;
};

// The classes of pointer events the manager tells apart.
enum class PointerClass { Move, Press, Release, ScrollOrGesture, Other };

class DesktopWindows {
 public:
  // At start the stack is the creation order sorted by the stacking rule,
  // and the topmost visible window that takes input is the key window.
  DesktopWindows(std::vector<std::unique_ptr<DesktopWindow>> windows, el::Point output_origin, float scale);

  void raise_and_focus(std::size_t w, RaiseFocus flags);
  // Request passes until no window asks for another, at most eight.
  void settle(const displays::DisplayLayout& layout, double t);
  std::optional<std::size_t> window_at(el::Point p) const;
  // The event's point in output points; none when it names an element that
  // no visible window has.
  std::optional<el::Point> resolve_point(const tooling::script::ScriptEvent& event) const;
  std::optional<std::string> route_pointer(const tooling::script::ScriptEvent& event, PointerClass cls, el::Point p);
  std::optional<std::string> route_file_drag(const tooling::script::ScriptEvent& event, el::Point p);
  void set_active(bool active);
  std::optional<el::Point> element_in_key_window(std::string_view key) const;
  std::optional<el::Point> element_in_other_windows(std::string_view key) const;
  // The window's record in the element tree's "windows" array.
  json::Value snapshot(std::size_t w) const;

  // The window's origin on whole device pixels of the output, output points.
  el::Point snapped_origin(std::size_t w) const;
  std::optional<std::size_t> key() const { return key_; }
  std::optional<std::size_t> hovered() const { return hovered_; }
  std::optional<std::size_t> pressed_in() const { return pressed_in_; }
  bool active() const { return active_; }
  const std::vector<std::size_t>& stack() const { return stack_; }
  DesktopWindow& window(std::size_t w) { return *windows_.at(w); }
  const DesktopWindow& window(std::size_t w) const { return *windows_.at(w); }
  std::size_t size() const { return windows_.size(); }

 private:
  bool takes_input(std::size_t w) const;
  void focus(std::size_t w);
  void raise(std::size_t w);
  void sort_stack();
  void check_key_window();
  std::optional<std::string> deliver(std::size_t w, const tooling::script::ScriptEvent& event, el::Point p);

  std::optional<std::size_t> key_, hovered_, pressed_in_, file_drag_over_;
  el::Point last_press_point_{};
  std::vector<std::unique_ptr<DesktopWindow>> windows_;
  std::vector<std::size_t> stack_;  // bottom first
  el::Point output_origin_;
  float scale_ = 2;
  bool active_ = true;
};

// The class of a pointer-like script event; none for keyboard-class and
// other events.
std::optional<PointerClass> pointer_class(const tooling::script::ScriptEvent& event);

}  // namespace kelp::desktop
