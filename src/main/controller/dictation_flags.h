#pragma once
// The two process-wide values that the controller shares with the Wayland
// paste service: whether the microphone records (pastes answer busy then) and
// the paste generation, advanced when queued pastes are dropped so that a
// request of an older generation is abandoned.

#include <atomic>
#include <cstdint>

namespace talvo::main::controller {

std::atomic<bool>& recording_flag();
std::atomic<std::uint64_t>& paste_generation();

}  // namespace talvo::main::controller
