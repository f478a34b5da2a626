/*
 * Builds the search palette's rows from transcripts, snippets, dictionary words and settings
 * items. Each builder walks its records in order, lets the matcher judge the text, and stops once
 * it has `most` rows. Where the searched text is longer than the title, the title comes first in
 * it, so the matcher's offsets also fit the title and in_title only has to cut them off at its
 * end.
 */
#include "history/palette_rows.h"

#include <algorithm>

#include "history/history_time.h"

namespace talvo::history {
namespace {

// The ranges of a matched text that lie in its first `title_size` bytes.
std::vector<MatchRange> in_title(const std::vector<MatchRange>& ranges, std::size_t title_size) {
  std::vector<MatchRange> out;
  for (const MatchRange& r : ranges) {
    // With the phrase "hi" and the searched text "hi Hello", the range [3, 5) lies behind the
    // title and is dropped, while [1, 4) is cut to [1, 2). Empty ranges are dropped too.
    if (r.begin >= title_size || r.end <= r.begin) continue;
    out.push_back(MatchRange{r.begin, std::min(r.end, title_size)});
  }
  return out;
}

std::string first_line(std::string_view text) {
  std::string_view line = text.substr(0, text.find('\n'));
  // Removes a carriage return only when a line feed followed it: "a\r\nb" gives "a", but a text
  // that is just "a\r" keeps it.
  if (line.size() < text.size() && line.ends_with('\r')) line.remove_suffix(1);
  return std::string(line);
}

}  // namespace

std::vector<PaletteRow> transcript_rows(const LocalStore& store, const PaletteMatcher& matcher, std::size_t most,
                                        std::chrono::year_month_day today) {
  return transcript_rows(store.saved(), store.scope(), matcher, most, today);
}

std::vector<PaletteRow> transcript_rows(const Saved& saved, const std::optional<std::string>& scope,
                                        const PaletteMatcher& matcher, std::size_t most,
                                        std::chrono::year_month_day today) {
  std::vector<PaletteRow> rows;
  // Signed out, there is no account whose records may be shown.
  if (!scope) return rows;
  for (const HistoryEntry& entry : saved.entries) {
    // Checked before matching, so a `most` of 0 gives no rows and no text is matched needlessly.
    if (rows.size() >= most) break;
    if (entry.scope != *scope) continue;
    auto ranges = matcher.match(entry.text, history_local_day(entry));
    if (!ranges) continue;
    rows.push_back(PaletteRow{PaletteKind::transcript, entry.id, entry.text, in_title(*ranges, entry.text.size()),
                              format_history_time(entry, today), std::nullopt});
  }
  return rows;
}

std::vector<PaletteRow> snippet_rows(const LocalStore& store, const PaletteMatcher& matcher, std::size_t most) {
  return snippet_rows(store.saved(), store.scope(), matcher, most);
}

std::vector<PaletteRow> snippet_rows(const Saved& saved, const std::optional<std::string>& scope,
                                     const PaletteMatcher& matcher, std::size_t most) {
  std::vector<PaletteRow> rows;
  if (!scope) return rows;
  auto cache = saved.snippet_cache.find(*scope);
  // An account whose snippets were never cached has no entry here and gives no rows.
  if (cache == saved.snippet_cache.end()) return rows;
  for (const auto& snippet : cache->second.snippets) {
    if (rows.size() >= most) break;
    // Phrase and text are matched as one string, so a query may find words in either. The phrase
    // must stay in front, because the title's ranges are counted from the start.
    auto ranges = matcher.match(snippet.phrase + " " + snippet.text, std::nullopt);
    if (!ranges) continue;
    rows.push_back(PaletteRow{PaletteKind::snippet, snippet.id, snippet.phrase,
                              in_title(*ranges, snippet.phrase.size()), "Snippet", first_line(snippet.text)});
  }
  return rows;
}

std::vector<PaletteRow> spelling_rows(const std::vector<std::string>& words, const PaletteMatcher& matcher,
                                      std::size_t most) {
  std::vector<PaletteRow> rows;
  // The words have no id of their own, so each serves as both key and title.
  for (const std::string& word : words) {
    if (rows.size() >= most) break;
    auto ranges = matcher.match(word, std::nullopt);
    if (!ranges) continue;
    rows.push_back(PaletteRow{PaletteKind::spelling, word, word, in_title(*ranges, word.size()), "Spelling",
                              std::nullopt});
  }
  return rows;
}

std::vector<PaletteRow> setting_rows(const std::vector<SettingsItem>& items, bool updates_available,
                                     const PaletteMatcher& matcher, std::size_t most) {
  std::vector<PaletteRow> rows;
  for (const SettingsItem& item : items) {
    if (rows.size() >= most) break;
    // Skipped items do not count towards `most`. "Other apps" is never offered, "Updates" only
    // when updates are available.
    if (item.name == "Other apps" || (item.name == "Updates" && !updates_available)) continue;
    auto ranges = matcher.match(item.name + " " + item.search_words, std::nullopt);
    if (!ranges) continue;
    // The place is both the row's key and its tag, so items that share a place also share a key.
    rows.push_back(PaletteRow{PaletteKind::setting, item.place, item.name, in_title(*ranges, item.name.size()),
                              item.place, std::nullopt});
  }
  return rows;
}

}  // namespace talvo::history
