#pragma once
// What handlers receive after their states. The event records of keyboard,
// wheel, gesture, file-drop and selection handling belong to the input and
// selection code; here they are named only.

#include <cstdint>
#include <string>
#include <vector>

#include "kelp/el/shape.h"
#include "kelp/runtime/tx.h"

namespace kelp::el {

struct KeyEvent;
struct WheelEvent;
struct SelectionChange;
struct SelectedText;
// What a drag out of the window carries: its items (file paths or texts);
// data without items starts no drag.
struct DragPayload {
  std::vector<std::string> items;
};

// The frame's transaction: what a handler asks of the runtime.
using Tx = runtime::Tx;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// Where a drag stands when its handler is called.
enum class DragPhase : std::uint8_t { start, move, end };

// One drag that started on an element, as `on_drag` sees it.
struct DragRecord {
  DragPhase phase = DragPhase::start;
  bool cancelled = false;  // the drag ended without a release (Escape, a cancel)
  float dx = 0;            // pointer displacement from the press
  float dy = 0;
  float scratch = 0;  // 0 at the start; kept from call to call of one drag
  bool screen_known = false;
  std::int32_t screen_x = 0, screen_y = 0;  // device pixels on the screen
  Point local;                              // in the element's own space
  float width = 0, height = 0;              // the element's size at the press
  Point start_local;                        // the local point of the press
  std::uint32_t click_count = 1;
  Point window;
};

}  // namespace kelp::el
