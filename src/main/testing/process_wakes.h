#pragma once
// Test helper: whether a running program sits idle, read from the context
// switches of its threads, each of which is one wake-up.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "base/testing/context_switches.h"

namespace talvo::main::testing {

// Whether the process sits idle: over a whole second, all its threads
// together woke at most twice (a tick every 33 ms would be 60 wakes).
inline bool process_sits_idle(pid_t pid) {
  const std::uint64_t before = base::testing::process_switches(pid);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  return base::testing::process_switches(pid) - before <= 2;
}

// How often the software rasteriser's threads woke over `span`: each frame
// the program draws wakes every one of them, and nothing else does.
inline std::uint64_t rasteriser_wakes(pid_t pid, std::chrono::milliseconds span) {
  const std::uint64_t before = base::testing::pool_switches(pid, "llvmpipe-");
  std::this_thread::sleep_for(span);
  return base::testing::pool_switches(pid, "llvmpipe-") - before;
}

}  // namespace talvo::main::testing
