#pragma once
// Where the window of a headless run sits on its virtual displays: centred
// on the primary display at the start, and where a placement the application
// asks for through its handle puts it on the display that holds it.

#include "json/value.h"
#include "kelp/tooling/desktop/displays.h"
#include "kelp/windows/overlay/placement.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::tooling::headless {

// The window's origin: the primary display's corner and half of the room
// around the window, rounded.
void place_at_start(runtime::Runtime& rt, const desktop::displays::DisplayLayout& layout);

// Moves the window where `asked` puts it (its size stays the run's) and
// returns the answer of the "kelp-placed " line at virtual time `t`.
json::Value::Object place_as_asked(runtime::Runtime& rt, const desktop::displays::DisplayLayout& layout,
                                   const windows::overlay::PositionMode& asked, double t);

}  // namespace kelp::tooling::headless
