#pragma once
// The two process-wide values that the controller and the Wayland paste service
// share without a lock.

#include <atomic>
#include <cstdint>

namespace talvo::platform {

// Advanced by the controller whenever it drops its queued pastes; a paste asked
// for under an older value is cancelled.
std::atomic<std::uint64_t>& paste_generation();

// Set while a dictation records; a paste then answers PasteBusy.
std::atomic<bool>& recording_flag();

}  // namespace talvo::platform
