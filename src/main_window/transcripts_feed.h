#pragma once
// The Transcripts page's model: which transcripts the search text and the
// time range leave visible, the rows of the feed the page's virtual list
// draws, the feed's state, the selection, the row menu, the two-press
// deletion and the copy feedback. The operations are `MainWindow`'s
// (transcripts_feed.cpp); the fields live here, in `MainWindow::transcripts`.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "kelp/el/edit_state.h"
#include "main_window/facts.h"

namespace talvo::main_window {

// The application's version text, shown and copied on the Settings page and
// carried by reports.
inline constexpr const char* kVersionText = "0.1.4";

// What the feed shows in place of entries, or `Entries`.
enum class FeedState : std::uint8_t {
  SignedOut = 0,
  SigningIn = 1,
  AccountNotReady = 2,
  Loading = 3,
  NoTranscripts = 4,
  HistoryOff = 5,
  NoMatches = 6,
  Entries = 255,
};

namespace feed_rows {
struct Top {
  bool operator==(const Top&) const = default;
};
struct Empty {
  FeedState state = FeedState::Loading;
  bool operator==(const Empty&) const = default;
};
struct Day {
  std::chrono::year_month_day date;
  bool operator==(const Day&) const = default;
};
struct Entry {
  std::string id;
  bool first_of_day = false;
  bool last_of_day = false;
  bool operator==(const Entry&) const = default;
};
}  // namespace feed_rows
using FeedRow = std::variant<feed_rows::Top, feed_rows::Empty, feed_rows::Day, feed_rows::Entry>;

// What was copied last (a transcript id, or none for the version text), the
// failure's text, and until when it shows.
struct CopyFeedback {
  std::optional<std::string> id;
  std::optional<std::string> error;
  Instant until{};
};

// The time range choices: Any time, Today, 7 days, 30 days.
inline constexpr std::uint8_t kRangeAny = 0, kRangeToday = 1, kRangeWeek = 2, kRangeMonth = 3;

struct TranscriptsPage {
  kelp::el::EditState search;
  std::uint8_t range = kRangeAny;
  std::vector<std::string> terms;
  std::optional<std::chrono::year_month_day> since;
  std::vector<std::string> visible;  // ids, in the store's history order
  std::vector<FeedRow> feed;
  std::uint64_t scope_count = 0;
  std::optional<std::string> selected;
  std::optional<std::string> menu_open;
  std::optional<std::string> delete_armed;
  std::optional<CopyFeedback> copy_feedback;
  // The last storage problem seen in the controller's answers, and the text
  // the page shows for it.
  std::uint64_t seen_problem = 0;
  std::optional<std::string> problem;
  // The local day of each time stamp seen since the records last changed: a
  // time-zone conversion per entry and keystroke would dominate the search.
  std::unordered_map<std::int64_t, std::chrono::year_month_day> days;

  std::chrono::year_month_day day_of(const history::HistoryEntry& entry);
};

// Today's date in the local time zone.
std::chrono::year_month_day local_today();
// The lower date bound of a range, from today.
std::optional<std::chrono::year_month_day> range_since(std::uint8_t range, std::chrono::year_month_day today);

}  // namespace talvo::main_window
