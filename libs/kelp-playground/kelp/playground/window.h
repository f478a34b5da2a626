#pragma once
// The root view of a window with a playground: the application's view alone
// or above the closed bar while the playground is closed; open, the story
// list, the stage hosting the selected story at its size, and the side
// column with its title, controls, variants, triggers and key hints.

#include <utility>

#include "kelp/el/el.h"

namespace kelp::runtime {
class Runtime;
}

namespace kelp::playground {

class LiveSession;

// The side column clamped first, then the sidebar, for a window width.
std::pair<float, float> clamp_sidebar_width(float sidebar, float side, float window_width);

namespace live {

el::El view(LiveSession& s, el::StateRef app, runtime::Runtime& rt);

}  // namespace live
}  // namespace kelp::playground
