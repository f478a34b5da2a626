#pragma once
// What one window's pointer buttons are doing: the press being tracked, the
// memories that make a second press a double press, text and field clicks,
// the title-bar band, and a drag-out waiting for the window host. Window
// points; times on the runtime clock in seconds.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kelp/el/handler_args.h"
#include "kelp/el/press_tracker.h"
#include "kelp/el/shape.h"
#include "kelp/window_state/press_tracker.h"
#include "kelp/runtime/tx.h"

namespace kelp::window_state {

struct PressRecord {
  std::string key;
  bool device_known = false;
  std::array<std::int32_t, 2> device_pos{};
  Point local;  // the press point in the element's own space
  std::array<float, 2> size{};
  std::int32_t click_count = 1;
  Point window;
  bool cancelled = false;
  runtime::PressButton button;
};

enum class TitlebarRequest : std::uint8_t { start_move = 0, toggle_maximize = 1, none = 2 };

// Data handed to the window host for a drag to other applications.
struct DragOut {
  std::string key;
  std::shared_ptr<const el::DragPayload> data;
  el::Rect visible;  // the element's visible part
  el::Rect rect;
  Point press_point;
};

struct PressedLink {
  std::string key;
  std::size_t index = 0;
};

struct DragRepeat {
  std::string key;
  double due = 0.0;
};

struct PointerState {
  bool inside = false;
  Point pos;
  std::optional<PressRecord> press;
  bool press_inside = false;
  bool double_press_pending = false;
  bool moved_beyond_slop = false;
  bool scrolled_during_press = false;
  bool drag_out_supported = true;
  bool drag_out_armed = false;
  float drag_out_threshold = 8.0f;
  Point press_point;
  double press_time = 0.0;
  double double_press_interval = kDoublePressInterval;
  std::optional<PressMemory> last_press;  // the last completed single press on a double-press element
  std::optional<PressMemory> tracker;     // the last press on any element
  std::optional<PressedLink> pressed_link;
  std::optional<PressMemory> text_click;
  PressTracker presses;  // presses in text fields
  el::PressTracker titlebar;  // presses on the bare title bar, in pairs
  float titlebar_band_height = 0.0f;
  TitlebarRequest titlebar_request = TitlebarRequest::none;
  bool leave_deferred = false;
  std::optional<DragOut> pending_drag_out;
  std::optional<std::string> secondary_press;
  float drag_scratch = 0.0f;
  std::optional<DragRepeat> drag_repeat;
  std::uint64_t generation = 0;  // grows with every leave
  // While a press is tracked and either byte is set, moves are held back: the last one
  // waits here until the release point or a leave supersedes it.
  std::array<std::uint8_t, 2> move_deferral{};
  std::optional<Point> pending_move;
};

}  // namespace kelp::window_state
