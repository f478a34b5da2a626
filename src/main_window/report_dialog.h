#pragma once
// The report dialog: a user unhappy with a transcript corrects it to what
// they meant, says what went wrong and sends the report; a confirmation card
// then offers to take the report back for 8 seconds. The state lives here,
// in `MainWindow::reports`; its operations are `MainWindow`'s
// (report_dialog.cpp) and the view is `report_dialog` (report_dialog_view.cpp).

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/el/edit_state.h"
#include "main_window/facts.h"
#include "sounds/playback.h"

namespace talvo::main_window {

struct ReportReason {
  const char* label;
  const char* wire;
};
inline constexpr std::array<ReportReason, 5> kReportReasons{{
    {"Missed a restart or correction", "missed_correction"},
    {"Heard a word wrong", "misheard"},
    {"Changed what I said", "changed_words"},
    {"Formatting", "formatting"},
    {"Other", "other"},
}};
inline constexpr std::uint8_t kNoReason = 255;
// The application version a report names: this fixed text, not the version the Settings page shows.
inline constexpr const char* kReportAppVersion = "0.1.0";

// The wire value of a reason index; "other" when none is chosen.
std::string_view reason_wire(std::uint8_t reason);

struct ReportDialog {
  std::string id;
  std::string pasted;
  std::vector<std::string> rules;
  std::string label;  // time, words and duration
  std::optional<std::string> heard;
  std::optional<std::string> recording;  // the saved Ogg Opus recording, when one is kept and valid
  double duration_s = 0;                 // its length
  std::optional<std::string> error;
  std::uint64_t generation = 0;
  bool send_audio = false;
  std::uint8_t reason = kNoReason;
};

struct ReportConfirmation {
  std::string id;
  std::optional<std::string> error;  // after a failed take-back
  Instant until{};
};

struct ReportState {
  std::optional<ReportDialog> report;
  kelp::el::EditState report_text;
  std::optional<ReportConfirmation> confirmation;
  std::optional<sounds::RecordingPlayback> playback;
  std::set<std::string> sending;
  std::set<std::string> taking_back;
  // The newest answers already applied.
  std::uint64_t seen_sent = 0;
  std::uint64_t seen_taken_back = 0;
};

// The dialog's label: "%A, %-I:%M %p", the word count and the duration.
std::string report_label(const history::HistoryEntry& entry);

// One word of a diff: unchanged, removed from what was pasted, or added.
struct DiffWord {
  enum class Kind : std::uint8_t { Same, Removed, Added };
  std::string word;
  Kind kind = Kind::Same;
  bool operator==(const DiffWord&) const = default;
};
// The word diff from `pasted` to `meant`; none when either has 401 words or more.
std::optional<std::vector<DiffWord>> word_diff(std::string_view pasted, std::string_view meant);

}  // namespace talvo::main_window
