#pragma once
// The root view of a window with a playground: the application's view alone
// or above the closed bar while the playground is closed; open, the story
// list, the stage hosting the selected story at its size, and the side
// column with its title, controls, variants, triggers and key hints.

#include <utility>

#include "kelp/commit/playground/staging.h"
#include "kelp/el/el.h"

namespace kelp::runtime {
class Runtime;
}

namespace kelp::playground {

class LiveSession;

using commit::playground::clamp_sidebar_width;

namespace live {

el::El view(LiveSession& s, el::StateRef app, runtime::Runtime& rt);

}  // namespace live
}  // namespace kelp::playground
