#pragma once
// The runtime's input service built on the pointer and hover code of input/
// and on the event dispatch: what a frame calls to route events, deliver
// timed hover changes, end a press under a menu and refresh hover.

#include <memory>

#include "kelp/runtime/services.h"

namespace kelp::services {

std::unique_ptr<runtime::InputService> input_service();

}  // namespace kelp::services
