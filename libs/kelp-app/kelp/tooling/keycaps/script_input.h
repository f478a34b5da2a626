#pragma once
// What the keycap overlay is told of each script record the run has
// delivered: keys and chords become captions, primary presses ripples.
// Any run that replays a script (one window or several) calls it.

#include "kelp/el/shape.h"
#include "kelp/tooling/keycaps/captions.h"
#include "kelp/tooling/script/script_event.h"

namespace kelp::tooling::keycaps {

// `at` is the point the record was delivered at, in overlay points.
void record_script_event(OverlayState& state, const script::ScriptEvent& event, el::Point at);

}  // namespace kelp::tooling::keycaps
