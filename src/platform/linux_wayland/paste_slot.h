#pragma once
// What the UI thread and the paste service thread share: the request sent last
// and its answer, readiness and the reason the service stopped.

#include <chrono>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>

#include "base/error.h"

namespace talvo::platform {

// The instant the target first read the transcript, or why the paste failed.
using PasteAnswer = std::expected<std::chrono::steady_clock::time_point, base::Error>;

struct PendingPaste {
  std::string text;
  std::uint64_t generation = 0;
  std::optional<PasteAnswer> result;  // none while the paste runs
};

struct PasteSlot {
  std::optional<std::string> stop_reason;
  std::optional<PendingPaste> pending;
  bool ready = false;
};

struct SharedPasteSlot {
  std::mutex lock;
  PasteSlot slot;
};

// The time limits of the paste session; shorter only in tests.
struct PasteTimings {
  std::chrono::nanoseconds start = std::chrono::seconds(120);    // the desktop's permission dialog
  std::chrono::nanoseconds clipboard = std::chrono::seconds(3);  // each clipboard exchange
  // For the desktop to say what the clipboard holds once the session starts;
  // the same three seconds, apart so that a test can let it run out alone.
  std::chrono::nanoseconds announcement = std::chrono::seconds(3);
  std::chrono::nanoseconds read_wait = std::chrono::seconds(2);  // for the target to read the transcript
};

}  // namespace talvo::platform
