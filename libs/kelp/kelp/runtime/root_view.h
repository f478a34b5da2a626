#pragma once
// The view a window's runtime draws: the application's state to its element
// tree. Named apart from the runtime so that what only hands a view on does
// not include the runtime.

#include <functional>

#include "kelp/el/el_fwd.h"
#include "kelp/el/states.h"

namespace kelp::runtime {

using RootView = std::function<el::El(el::StateRef)>;

}  // namespace kelp::runtime
