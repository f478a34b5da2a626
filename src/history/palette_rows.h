#pragma once
// The search palette's rows built from the local records: transcripts,
// snippets, dictionary words and settings items. The palette decides what a
// query matches; the builders only hand it the texts and keep, in list order,
// the first records it accepts.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/local_store.h"

namespace talvo::history {

enum class PaletteKind : std::uint8_t { transcript = 1, snippet = 2, spelling = 3, setting = 4 };

// Byte offsets [begin, end) into a matched text.
struct MatchRange {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool operator==(const MatchRange&) const = default;
};

class PaletteMatcher {
 public:
  virtual ~PaletteMatcher() = default;
  // The matched ranges of `text`, or none when the query does not match it.
  // Transcripts also pass their local day.
  virtual std::optional<std::vector<MatchRange>> match(
      std::string_view text, const std::optional<std::chrono::year_month_day>& day) const = 0;
};

struct PaletteRow {
  PaletteKind kind = PaletteKind::transcript;
  std::string key;
  std::string title;
  std::vector<MatchRange> title_ranges;  // the matched ranges that fall in the title
  std::string tag;
  std::optional<std::string> subtitle;
  bool operator==(const PaletteRow&) const = default;
};

struct SettingsItem {
  std::string name;
  std::string search_words;
  std::string place;
};

// The palette takes this many rows from each builder.
inline constexpr std::size_t palette_rows_per_kind = 6;

std::vector<PaletteRow> transcript_rows(const LocalStore& store, const PaletteMatcher& matcher, std::size_t most,
                                        std::chrono::year_month_day today);
std::vector<PaletteRow> snippet_rows(const LocalStore& store, const PaletteMatcher& matcher, std::size_t most);
// The same over a copy of the saved records and the account scope it was taken under.
std::vector<PaletteRow> transcript_rows(const Saved& saved, const std::optional<std::string>& scope,
                                        const PaletteMatcher& matcher, std::size_t most,
                                        std::chrono::year_month_day today);
std::vector<PaletteRow> snippet_rows(const Saved& saved, const std::optional<std::string>& scope,
                                     const PaletteMatcher& matcher, std::size_t most);
std::vector<PaletteRow> spelling_rows(const std::vector<std::string>& words, const PaletteMatcher& matcher,
                                      std::size_t most);
std::vector<PaletteRow> setting_rows(const std::vector<SettingsItem>& items, bool updates_available,
                                     const PaletteMatcher& matcher, std::size_t most);

}  // namespace talvo::history
