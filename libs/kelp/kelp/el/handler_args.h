#pragma once
// What handlers receive after their states. The event records of keyboard,
// wheel, gesture, file-drop and selection handling belong to the input and
// selection code; here they are named only.

#include <cstdint>

#include "kelp/runtime/tx.h"

namespace kelp::el {

struct KeyEvent;
struct WheelEvent;
struct FileDropEvent;
struct SelectionChange;
// What a drag out of the window carries.
struct DragPayload;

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
  bool cancelled = false;  // meaningful at the end
  float dx = 0;            // pointer displacement from the press along x
  float scratch = 0;       // 0 at the start; kept from call to call of one drag
};

}  // namespace kelp::el
