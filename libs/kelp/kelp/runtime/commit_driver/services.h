#pragma once
// The services of a window runtime with the real commit: the driver in place
// of the least commit, with the layout reads and the frame's scroll requests
// over the scroll states it keeps.

#include "kelp/runtime/services.h"

namespace kelp::runtime::commit_driver {

runtime::Services window_services();

}  // namespace kelp::runtime::commit_driver
