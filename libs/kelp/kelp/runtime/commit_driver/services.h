#pragma once
// The services of a window runtime with the real commit: the driver in place
// of the least commit, with the layout reads and the frame's scroll requests
// over the scroll states it keeps.

#include "kelp/runtime/services.h"

namespace kelp::runtime::commit_driver {

runtime::Services window_services();

// Lets input and the caret's reveal find the scroll state of a container (wheel, scroll
// keys, the caret's shown place) in the driver that keeps it; nothing when the runtime
// commits otherwise. The runtime connects itself when it is made, so that every runtime,
// hosted or not, reads the offsets its reveal writes.
void connect_scroll_states(Runtime& rt);

}  // namespace kelp::runtime::commit_driver
