#pragma once
// The hit-testing view of a window runtime: its flat nodes, what its last
// paint left, its modal mask, and the motion scene's knowledge of which
// nodes are placed and which are leaving.

#include "kelp/input/hit.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::input {

// Valid while the runtime's nodes and input state are not replaced.
HitView hit_view(const runtime::Runtime& rt);

}  // namespace kelp::input
