#pragma once
// Watches how the user edits a pasted text and suggests corrected spellings.
// On Linux the target application's text cannot be observed: the watcher
// takes every pasted text, normalises its line breaks and lets it go, and
// never reports a correction. Its event channel exists so the controller's
// logic is the same everywhere.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/channel.h"

namespace talvo::corrections {

// A spelling as written and the spelling the user corrected it to.
struct CorrectionSuggestion {
  std::string written;
  std::string corrected;

  bool operator==(const CorrectionSuggestion&) const = default;
};

// The text just pasted and the window it went to.
struct TextRequest {
  std::string text;
  std::uint32_t paste_target = 0;
};
// A dictation started.
struct ResetRequest {};
using WatchRequest = std::variant<TextRequest, ResetRequest>;

using CorrectionEvent = std::vector<CorrectionSuggestion>;

// The controller's ends of the watcher's two channels. Dropping `requests`
// ends the watcher thread, which then closes `events`.
struct CorrectionWatch {
  base::Sender<WatchRequest> requests;
  base::Receiver<CorrectionEvent> events;
};

// Starts the detached thread `correction-watch`. A thread that cannot be
// started stops the program.
CorrectionWatch start_correction_watch();

// CR LF pairs, then lone CRs, become line feeds.
std::string normalize_line_breaks(std::string_view text);

}  // namespace talvo::corrections
