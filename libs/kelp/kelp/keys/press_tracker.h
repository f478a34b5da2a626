#pragma once
// What a focus move does to the pointer's press records of text fields: the
// last press no longer counts toward a double press once the focus left its
// element, and the drag steps of a press whose field lost the focus end.

#include <optional>
#include <string>

#include "kelp/input/pointer/pointer_state.h"

namespace kelp::keys::press_tracker {

// `key` is the element taking the focus (none: the focus goes nowhere).
void set_keys(input::PointerState& ptr, const std::optional<std::string>& key);

}  // namespace kelp::keys::press_tracker
