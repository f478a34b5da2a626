#pragma once
// Where the window of a headless run sits on its virtual displays: centred
// on the primary display.

#include "kelp/tooling/desktop/displays.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::tooling::headless {

// The window's origin: the primary display's corner and half of the room
// around the window, rounded.
void place_at_start(runtime::Runtime& rt, const desktop::displays::DisplayLayout& layout);

}  // namespace kelp::tooling::headless
