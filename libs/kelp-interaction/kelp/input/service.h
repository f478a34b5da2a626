#pragma once
// The runtime's input service built on the pointer, hover, drop and dispatch
// code of this folder: what a frame calls to route events, deliver timed
// hover changes, end a press under a menu and refresh hover.

#include <memory>

#include "kelp/runtime/services.h"

namespace kelp::input {

std::unique_ptr<runtime::InputService> input_service();

}  // namespace kelp::input
