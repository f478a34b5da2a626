/*
 * Checks the rows that the palette builders make from transcripts, snippets, spelling words and
 * settings. The fixture writes a history file into a temporary directory, opens a store on it and
 * picks a scope, so the transcript and snippet tests read data that went through the file. The
 * spelling and settings builders take plain lists and need no store. A small substring matcher
 * stands in for the search, which makes the expected ranges easy to work out by hand.
 */
#include "history/palette_rows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/testing/scoped_time_zone.h"
#include "base/testing/temp_dir.h"
#include "history/storage_thread.h"

namespace talvo::history {
namespace {

using std::chrono::year_month_day;

// Matches texts that contain the query, ASCII letters compared without case;
// the one range is where the query was found. Records the days it was given.
class ContainsMatcher : public PaletteMatcher {
 public:
  explicit ContainsMatcher(std::string query) : query_(lower(query)) {}
  std::optional<std::vector<MatchRange>> match(std::string_view text,
                                               const std::optional<year_month_day>& day) const override {
    // Recorded before the search, so days of texts that do not match are kept too. The member is
    // mutable because match is const.
    days.push_back(day);
    const std::size_t at = lower(text).find(query_);
    if (at == std::string::npos) return std::nullopt;
    // The end is exclusive: "notes" in "Meeting notes 8" starts at 8 and gives {8, 13}. Lowering
    // keeps the length, so offsets also fit the original text.
    return std::vector<MatchRange>{{at, at + query_.size()}};
  }
  mutable std::vector<std::optional<year_month_day>> days;

 private:
  static std::string lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is required, as std::tolower is undefined for negative char
    // values.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  }
  std::string query_;
};

const std::string kPaletteScope(64, '1');
const year_month_day kToday{std::chrono::year(2024), std::chrono::month(3), std::chrono::day(10)};

// Counts from midnight UTC, so ms_at(8, 15) is 15:00 UTC on 8 March 2024. The labels agree with it
// because the fixture sets the zone to UTC.
std::int64_t ms_at(int day_of_march, int hour) {
  using namespace std::chrono;
  const auto t = sys_days(year_month_day{year(2024), month(3), std::chrono::day(static_cast<unsigned>(day_of_march))}) +
                 hours(hour);
  return duration_cast<milliseconds>(t.time_since_epoch()).count();
}

class PaletteRows : public ::testing::Test {
 protected:
  void SetUp() override {
    Saved saved = Saved::new_installation();
    for (int i = 1; i <= 8; ++i) {
      saved.entries.push_back(HistoryEntry{"e" + std::to_string(i), ms_at(i, 15), 1, "Meeting notes " + std::to_string(i),
                                           kPaletteScope, std::nullopt, std::nullopt, {}, false});
    }
    // Newer than e8 but under another scope.
    saved.entries.push_back(HistoryEntry{"other", ms_at(9, 15), 1, "Meeting elsewhere", std::string(64, '2'),
                                         std::nullopt, std::nullopt, {}, false});
    // Stored under the scope's own key. The first text has a CRLF break, which the subtitle test
    // relies on.
    saved.snippet_cache[kPaletteScope] = SnippetCache{
        1, {{"1b4e28ba-2fa1-4d3b-a3f5-ef19b5a76331", "sig", "Best regards\r\nAda"},
            {"1b4e28ba-2fa1-4d3b-a3f5-ef19b5a76332", "addr", "1 Main Street"}}, false};
    // The file must be in place before the store starts on it; a reported error ends the set-up
    // here.
    ASSERT_FALSE(write_history(dir_ / "history.json", saved));
    store_.emplace(LocalStore::start_at(dir_ / "history.json"));
    store_->settle();
    store_->set_scope(kPaletteScope);
  }
  void TearDown() override {
    store_.reset();
  }
  base::testing::ScopedTimeZone zone_{"UTC"};
  base::testing::TempDir temp_{"palette"};
  // Initialised from temp_, so it has to be declared after it.
  const std::filesystem::path dir_ = temp_.path();
  std::optional<LocalStore> store_;
};

TEST_F(PaletteRows, TranscriptsOfTheScopeNewestFirst) {
  ContainsMatcher matcher("notes");
  // Eight entries match, and the limit keeps the newest six, dropping e2 and e1.
  const auto rows = transcript_rows(*store_, matcher, palette_rows_per_kind, kToday);
  ASSERT_EQ(rows.size(), 6u);
  std::vector<std::string> keys;
  for (const auto& row : rows) keys.push_back(row.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"e8", "e7", "e6", "e5", "e4", "e3"}));
  EXPECT_EQ(rows[0], (PaletteRow{PaletteKind::transcript, "e8", "Meeting notes 8", {{8, 13}},
                                 "Mar 8 \u00b7 3:00pm", std::nullopt}));
  ASSERT_FALSE(matcher.days.empty());
  // The first text offered is e8. Had the newer entry of the other scope come first, this would be
  // 9 March.
  EXPECT_EQ(matcher.days[0], (year_month_day{std::chrono::year(2024), std::chrono::month(3), std::chrono::day(8)}));

  store_->set_scope(std::nullopt);
  EXPECT_TRUE(transcript_rows(*store_, matcher, palette_rows_per_kind, kToday).empty()) << "signed out";
}

TEST_F(PaletteRows, SnippetsShowTheFirstLineOfTheirText) {
  const auto rows = snippet_rows(*store_, ContainsMatcher("regards"), palette_rows_per_kind);
  ASSERT_EQ(rows.size(), 1u);
  // "regards" occurs in the text and not in the title "sig", so no title range is set. The
  // subtitle stops before the "\r\n".
  EXPECT_EQ(rows[0], (PaletteRow{PaletteKind::snippet, "1b4e28ba-2fa1-4d3b-a3f5-ef19b5a76331", "sig", {},
                                 "Snippet", "Best regards"}));
  const auto by_phrase = snippet_rows(*store_, ContainsMatcher("add"), palette_rows_per_kind);
  ASSERT_EQ(by_phrase.size(), 1u);
  EXPECT_EQ(by_phrase[0].title_ranges, (std::vector<MatchRange>{{0, 3}}));
  EXPECT_EQ(by_phrase[0].subtitle, "1 Main Street");
}

TEST(PaletteRowBuilders, SpellingAndSettings) {
  // "kubectl" contains "kube" as well, but the limit of 1 leaves just the earlier word.
  const auto words = spelling_rows({"Kubernetes", "Talvo", "kubectl"}, ContainsMatcher("kube"), 1);
  EXPECT_EQ(words, (std::vector<PaletteRow>{
                       {PaletteKind::spelling, "Kubernetes", "Kubernetes", {{0, 4}}, "Spelling", std::nullopt}}));

  const std::vector<SettingsItem> items = {
      {"Other apps", "audio mute", "settings/audio"},
      {"Updates", "version", "settings/updates"},
      {"Microphone", "input audio", "settings/microphone"},
  };
  struct Case {
    std::string query;
    bool updates_available;
    std::vector<std::string> keys;
  };
  // "audio" is also among the words of "Other apps", yet the expected keys hold the microphone
  // alone. "Updates" appears only while updates_available is true.
  const Case cases[] = {
      {"audio", false, {"settings/microphone"}},
      {"version", false, {}},
      {"version", true, {"settings/updates"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> keys;
    for (const auto& row : setting_rows(items, c.updates_available, ContainsMatcher(c.query), 6)) {
      keys.push_back(row.key);
      EXPECT_EQ(row.tag, row.key);
      EXPECT_TRUE(row.title_ranges.empty()) << "the match lies in the search words";
    }
    EXPECT_EQ(keys, c.keys) << c.query;
  }
}

}  // namespace
}  // namespace talvo::history
