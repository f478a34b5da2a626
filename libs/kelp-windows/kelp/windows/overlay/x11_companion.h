#pragma once
// What an overlay made as a windowing-library window on an X11 desktop needs
// beyond that window: its input shape, its place among the other overlays'
// windows and, while input passes through it, where the pointer is, on X11
// connections of its own. UI thread only; the pointer watcher's worker only
// feeds the shared pointer observer.

#include <xcb/xcb.h>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/error.h"
#include "kelp/input/observer/pointer_observer.h"
#include "kelp/windows/overlay/drawn_shape.h"
#include "kelp/windows/overlay/input_mode.h"
#include "kelp/windows/overlay/input_shape.h"
#include "kelp/windows/overlay/placement.h"
#include "kelp/windows/overlay/stacking.h"

namespace kelp::windows::overlay {

// A second connection that hears every pointer motion on the screen (XInput2
// raw motion) and feeds the pointer's position to an observer on a worker.
class RawMotionWatcher;

class X11Companion {
  struct Key {};

 public:
  X11Companion(Key, xcb_connection_t* connection, xcb_window_t window, xcb_atom_t compositor_selection,
               InputMode input, bool observe_pointer, std::function<void()> wake);
  ~X11Companion();
  X11Companion(const X11Companion&) = delete;
  X11Companion& operator=(const X11Companion&) = delete;

  // Connects to DISPLAY; fails without the Shape extension. Nothing is shown yet.
  // `wake` wakes the overlay when the watched pointer moves.
  static std::expected<std::unique_ptr<X11Companion>, base::Error> connect(xcb_window_t window, InputMode input,
                                                                           bool observe_pointer,
                                                                           std::function<void()> wake);

  xcb_connection_t* xcb() const { return connection_; }
  xcb_window_t window() const { return window_; }
  InputMode input() const { return input_; }
  bool shown() const { return shown_; }

  // Marks the (still unmapped) window as an overlay: override-redirect, so no
  // window manager frames or moves it, and typed as a notification.
  void mark_overlay();
  // Shown at `level` (0 to 2): raised above the overlays of its level and below.
  void show(std::uint8_t level);
  // Hidden or dropped: it leaves the overlays' stack.
  void stop();
  void set_input(InputMode mode);
  // Regions mode: the rectangles (points, at the window's `scale`) that take input.
  void set_input_rects(std::span<const PointRect> rects, float scale);
  // Whether a compositing manager owns the screen's selection (_NET_WM_CM_S<screen>):
  // it then blends the window's transparent pixels over what lies below.
  bool composited() const;
  // What the last frame drew on (points, at `scale`). Without a compositing
  // manager the window's bounding shape is cut to it, so the clear margins show
  // what lies below instead of black; with one, or while the whole window takes
  // input, the window keeps its whole rectangle and `boxes` is not asked for.
  // Asked at every frame, so a compositing manager that starts or stops is
  // followed at the next one.
  void set_drawn_shape(const std::function<std::vector<RoundedBox>()>& boxes, float scale);
  // The pointer's position on the desktop (server pixels); none when it is on another screen.
  std::optional<PointerPosition> pointer_position() const;

  // The pointer watcher runs while the companion shows and its overlay takes
  // input in regions or follows the pointer; otherwise it is dropped.
  void handle_events();
  void set_observe_pointer(bool observe);
  // Hands the window's rectangle (and the monitors, while the pointer is
  // followed) to the observer when they changed, with the pointer's position.
  void sync();
  // The position the watcher last reported, relative to the window, in points.
  std::optional<std::pair<float, float>> pointer_moved(float scale);
  // Whether the overlay needs the watcher, and whether it has one that runs.
  bool needs_watcher() const;
  bool watcher_runs() const;

  // The window's origin on the root window, in server pixels.
  std::optional<std::pair<std::int32_t, std::int32_t>> origin() const;

 private:

  xcb_connection_t* connection_;
  xcb_window_t window_;
  xcb_atom_t compositor_selection_;
  InputMode input_;
  bool shown_ = false;
  bool observe_pointer_ = false;
  InputShape shape_;
  // The bounding shape last sent; none while the window keeps its whole rectangle.
  std::optional<std::vector<ShapeRect>> bounding_;
  std::shared_ptr<input::PointerObserver> observer_;
  std::unique_ptr<RawMotionWatcher> watcher_;
};

}  // namespace kelp::windows::overlay
