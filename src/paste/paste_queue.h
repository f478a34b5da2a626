#pragma once
// The one queue through which every text reaches another program.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "latency/attempt.h"
#include "latency/records.h"

namespace talvo::paste {

struct PasteJob {
  std::optional<latency::LatencyAttempt> sample;  // none for a paste-last job
  std::string text;              // without a space that smart spacing adds
  std::optional<std::string> account;
  std::optional<base::Error> failure;  // a failure whose report waits for the end of Writing
  std::uint32_t target = 0;
};

struct PasteOutcome {
  std::optional<std::string> account;
  std::optional<latency::Sample> sample;
  std::string text;
  std::optional<base::Error> error;  // none when the text was pasted
  std::uint32_t target = 0;
};

using PasteQueue = std::deque<PasteJob>;

// What paste_next needs to know of the controller's dictation phase.
enum class PastePhase : std::uint8_t { idle, recording, writing, failed, not_pasted, not_pasted_copied };

// Attempts at most one job; returns the outcome of a job that finished.
std::optional<PasteOutcome> paste_next(PasteQueue& queue, std::optional<std::string_view> account,
                                       PastePhase phase, bool smart_spacing);

}  // namespace talvo::paste
