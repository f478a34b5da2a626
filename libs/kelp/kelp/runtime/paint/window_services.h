#pragma once
// The services of a window runtime that commits through the driver and paints through
// the display-list build.

#include "kelp/runtime/services.h"

namespace kelp::runtime::paint {

runtime::Services window_services();

}  // namespace kelp::runtime::paint
