/*
 * Folds the window state behind one feed row into a single 64-bit value. `feed_row_source` writes
 * what both hashed kinds share, then a tag for the kind, then that kind's own values through the
 * helpers above it. The window is read and not changed. When a row's builder starts to read a
 * further value, that value must be written here too, or the row stays on screen out of date.
 */
#include "main_window/feed_row_source.h"

#include <type_traits>
#include <variant>

#include "kelp/text/hash.h"
#include "main_window/transcripts_page.h"

namespace talvo::main_window {
namespace {

// The flag goes first so that an absent string and an empty one are written differently.
void write_opt(kelp::text::KeyHasher& h, const std::optional<std::string>& s) {
  h.write_bool(s.has_value());
  if (s) h.write_str(*s);
}

void write_day(kelp::text::KeyHasher& h, std::chrono::year_month_day day) {
  // The offset makes the year positive before it becomes unsigned, for negative years too: 2026 is
  // written as 102026.
  h.write(static_cast<std::uint64_t>(static_cast<int>(day.year()) + 100000));
  h.write(static_cast<unsigned>(day.month()));
  h.write(static_cast<unsigned>(day.day()));
}

// Everything `transcript_row` reads of the window for this row.
void write_entry(kelp::text::KeyHasher& h, const MainWindow& w, const feed_rows::Entry& row) {
  const TranscriptsPage& page = w.transcripts;
  h.write_str(row.id);
  h.write_bool(row.first_of_day);
  h.write_bool(row.last_of_day);
  const history::HistoryEntry* entry = w.scoped_entry(row.id);
  h.write_bool(entry != nullptr);
  if (entry != nullptr) {
    h.write(static_cast<std::uint64_t>(entry->timestamp_ms));
    h.write(entry->duration_ms);
    h.write_str(entry->text);
    h.write_bool(entry->transcribed_words.has_value());
    // A missing count is written as 0, which the flag before it keeps apart from a real count of
    // 0.
    h.write(entry->transcribed_words.value_or(0));
    h.write_bool(entry->reported);
  }
  // The count marks where the list of terms ends and the row's own flags begin.
  h.write(page.terms.size());
  for (const std::string& term : page.terms) h.write_str(term);
  const bool selected = page.selected == row.id;
  h.write_bool(selected);
  h.write_bool(page.delete_armed == row.id);
  h.write_bool(page.menu_open == row.id);
  const bool feedback = page.copy_feedback && page.copy_feedback->id == row.id;
  h.write_bool(feedback);
  if (feedback) write_opt(h, page.copy_feedback->error);
  // The selection mark shows while the window has the focus and the search field has not.
  h.write_bool(selected && w.focused && !page.search.focused);
}

}  // namespace

std::optional<std::uint64_t> feed_row_source(const MainWindow& w, std::uint64_t index) {
  const std::vector<FeedRow>& feed = w.transcripts.feed;
  if (index >= feed.size()) return std::nullopt;
  kelp::text::KeyHasher h;
  h.write_bool(w.dark());
  // The last row carries the feed's bottom padding.
  h.write_bool(index + 1 == feed.size());
  const bool kept = std::visit(
      [&](const auto& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, feed_rows::Day>) {
          // The tags 1 and 2 keep a heading and a transcript apart even if the values after them
          // were to match.
          h.write(1);
          write_day(h, r.date);
          write_day(h, local_today());  // "Today" and "Yesterday" move with the date
          return true;
        } else if constexpr (std::is_same_v<R, feed_rows::Entry>) {
          h.write(2);
          write_entry(h, w, r);
          return true;
        } else {
          return false;
        }
      },
      feed[index]);
  // For the other row kinds the partly filled hasher is dropped, and no value is returned.
  if (!kept) return std::nullopt;
  return h.finish();
}

}  // namespace talvo::main_window
