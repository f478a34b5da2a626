// The search palette's state and navigation and the
// window's page keys, over a stand-in controller link.
#include <gtest/gtest.h>

#include <chrono>

#include "main_window/look.h"
#include "main_window/main_window.h"

namespace talvo::main_window {
namespace {

using kelp::el::CommandKey;
using kelp::el::NamedKey;

KeyEvent named(NamedKey k) { return KeyEvent{.key = k}; }
// Sets both cmd and ctrl; primary_only looks at cmd and rejects only shift and alt.
KeyEvent primary(char32_t c) { return KeyEvent{.key = CommandKey{c}, .cmd = true, .ctrl = true}; }

// Builds a loaded store for scope "acct" with transcripts t0, t1 and so on, and one entry of
// another scope. Revision 1 differs from a new window's starting value, so the constructor already
// fills the feed.
std::shared_ptr<HeldLink> link_with_records(int transcripts, bool snippet) {
  auto link = std::make_shared<HeldLink>();
  link->records.revision = 1;
  link->records.loading = false;
  link->records.scope = "acct";
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  for (int i = 0; i < transcripts; ++i) {
    history::HistoryEntry e;
    e.id = "t" + std::to_string(i);
    e.text = "Meeting note " + std::to_string(i);
    e.scope = "acct";
    // One minute apart with t0 the newest, so t2 lies two minutes back.
    e.timestamp_ms = now - i * 60'000;
    link->records.saved.entries.push_back(e);
  }
  // Its text matches "meeting" and "note" as well, so a result count that includes it shows that
  // the scope was ignored.
  history::HistoryEntry other;
  other.id = "elsewhere";
  other.text = "Meeting note of another account";
  other.scope = "other";
  link->records.saved.entries.push_back(other);
  if (snippet) {
    // The phrase contains "note" so that one query finds transcripts and the snippet. The text has
    // two lines because the palette shows only the first as detail.
    link->records.saved.snippet_cache["acct"].snippets.push_back({"s1", "note sign-off", "Best,\nAnna"});
  }
  return link;
}

std::size_t total(const std::vector<PaletteGroup>& groups) {
  std::size_t n = 0;
  for (const auto& g : groups) n += g.matches.size();
  return n;
}

TEST(SearchPalette, OpensEmptyAndAnEmptyQueryHasNoResults) {
  MainWindow w(link_with_records(3, false));
  Tx tx;
  EXPECT_TRUE(w.on_key(primary('k'), tx));
  ASSERT_TRUE(w.palette);
  EXPECT_EQ(w.palette_selection, 0u);
  EXPECT_TRUE(w.palette_results().empty());
  // Spaces alone are trimmed away and count as an empty query.
  w.palette->text = "   ";
  EXPECT_TRUE(w.palette_results().empty());
  EXPECT_FALSE(w.on_key(named(NamedKey::Down), tx)) << "Down with no results reaches the field";
  EXPECT_TRUE(w.on_key(named(NamedKey::Enter), tx)) << "Enter is consumed and does nothing";
  EXPECT_TRUE(w.palette);
  EXPECT_TRUE(w.on_key(primary('k'), tx));
  EXPECT_FALSE(w.palette);
}

// Eight transcripts match but six are kept, filling rows 0 to 5, so row 6 is the first row of the
// next group.
TEST(SearchPalette, SixTranscriptsAtMostAndEnterOnIndexSixOpensTheFirstSnippet) {
  MainWindow w(link_with_records(8, true));
  Tx tx;
  w.toggle_palette();
  w.palette->text = "note";
  const auto groups = w.palette_results();
  ASSERT_GE(groups.size(), 2u);
  EXPECT_STREQ(groups[0].title, "Transcripts");
  EXPECT_EQ(groups[0].matches.size(), 6u);
  EXPECT_STREQ(groups[1].title, "Snippets");
  EXPECT_EQ(groups[1].matches[0].title, "note sign-off");
  EXPECT_EQ(groups[1].matches[0].subtitle, "Snippet");
  EXPECT_EQ(groups[1].matches[0].detail, "Best,");
  // "Meeting " takes eight characters, so "note" covers 8 up to, but not including, 12.
  EXPECT_EQ(groups[0].matches[0].title_ranges, (std::vector<MatchRange>{{8, 12}}));
  // Starting at 0, six presses cross from the last transcript at 5 to the snippet at 6.
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(w.on_key(named(NamedKey::Down), tx));
  EXPECT_EQ(w.palette_selection, 6u);
  EXPECT_EQ(tx.reveals.back().key, "palette-hit-6");
  EXPECT_TRUE(w.on_key(named(NamedKey::Enter), tx));
  EXPECT_FALSE(w.palette) << "navigating closes the palette";
  EXPECT_EQ(w.page, kPageSnippets);
  EXPECT_EQ(w.snippets.selection, SnippetSelection(snippet_selection::Saved{"s1"})) << "the palette opens the snippet";
}

TEST(SearchPalette, ArrowsStayWithinTheResults) {
  MainWindow w(link_with_records(3, false));
  Tx tx;
  w.toggle_palette();
  w.palette->text = "meeting";
  ASSERT_EQ(total(w.palette_results()), 3u);
  // Over three rows the selection goes 1, 2, 2, 2, 2.
  for (int i = 0; i < 5; ++i) w.on_key(named(NamedKey::Down), tx);
  EXPECT_EQ(w.palette_selection, 2u);
  w.palette_selection = 0;
  // A fresh transaction, so the count below covers only what Up queued.
  Tx up;
  // Up on the first row is used even though the selection cannot move, and it scrolls the results
  // to their start.
  EXPECT_TRUE(w.on_key(named(NamedKey::Up), up));
  EXPECT_EQ(w.palette_selection, 0u);
  ASSERT_EQ(up.scroll_to_keys.size(), 1u);
  EXPECT_EQ(up.scroll_to_keys[0].key, "palette-results");
  EXPECT_TRUE(w.on_key(named(NamedKey::Escape), tx));
  EXPECT_FALSE(w.palette);
}

TEST(SearchPalette, SettingsAndTheUpdatesEntryOnlyWithAChannel) {
  auto link = link_with_records(0, false);
  MainWindow w(link);
  w.toggle_palette();
  // The word appears only among the keywords of "Updates", so leaving out that entry empties the
  // results.
  w.palette->text = "nightly";
  EXPECT_TRUE(w.palette_results().empty());
  // Changed without raising the revision: palette_results reads the store on each call, so no sync
  // is needed in between.
  link->records.update_channel_set = true;
  auto groups = w.palette_results();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_STREQ(groups[0].title, "Settings");
  EXPECT_EQ(groups[0].matches[0].title, "Updates");
  EXPECT_EQ(groups[0].matches[0].subtitle, "General");
  w.palette->text = "audio";  // "Other apps" is never offered
  EXPECT_TRUE(w.palette_results().empty());
  w.palette->text = "mic";
  Tx tx;
  EXPECT_TRUE(w.on_key(named(NamedKey::Enter), tx));
  EXPECT_EQ(w.page, kPageSettings);
  // The section's name, not the setting's title, is what gets revealed.
  EXPECT_EQ(tx.reveals.back().key, "Dictation");
}

TEST(SearchPalette, ChoosingAHiddenTranscriptClearsTheFilters) {
  MainWindow w(link_with_records(3, false));
  w.transcripts.search = EditState::from_text("note 2");
  // The search text was set directly, so the feed has to be refreshed by hand before visible
  // reflects it.
  w.refresh_feed();
  EXPECT_EQ(w.transcripts.visible, (std::vector<std::string>{"t2"}));
  Tx tx;
  // t0 is outside the filtered list, which makes navigate clear the search before it reveals and
  // selects the row.
  w.navigate(nav::Transcript{"t0"}, tx);
  EXPECT_EQ(w.page, kPageTranscripts);
  EXPECT_TRUE(w.transcripts.search.text.empty());
  EXPECT_EQ(w.transcripts.visible.size(), 3u);
  EXPECT_EQ(w.transcripts.selected, "t0");
  EXPECT_EQ(tx.reveals.back().key, user_key("row-", "t0"));
}

// Transcripts comes last because a new window already shows it; pressing '1' first would prove
// nothing.
TEST(MainWindowKeys, PrimaryDigitsOpenPagesInTheirOwnOrder) {
  MainWindow w(link_with_records(0, false));
  Tx tx;
  EXPECT_TRUE(w.on_key(primary('2'), tx));
  EXPECT_EQ(w.page, kPageSettings);
  EXPECT_TRUE(w.on_key(primary('3'), tx));
  EXPECT_EQ(w.page, kPageSnippets);
  EXPECT_TRUE(w.on_key(primary('4'), tx));
  EXPECT_EQ(w.page, kPageWords);
  EXPECT_TRUE(w.on_key(primary('1'), tx));
  EXPECT_EQ(w.page, kPageTranscripts);
  EXPECT_FALSE(w.on_key(named(NamedKey::Escape), tx)) << "nothing to clear";
}

TEST(MainWindowKeys, WhileSetupRunsThePaletteKeyDoesNothing) {
  MainWindow w(link_with_records(0, false));
  // Set directly, without running the flow: on_key looks only at this flag before it turns the key
  // away.
  w.setup_open = true;
  Tx tx;
  EXPECT_FALSE(w.on_key(primary('k'), tx));
  EXPECT_FALSE(w.palette);
}

TEST(UserKeys, WordsCannotCollideWithTheWindowsOwnKeys) {
  // An underscore follows the prefix, while lower-case letters and digits stay as they are.
  EXPECT_EQ(user_key("row-", "3f2a"), "row-_3f2a");
  EXPECT_NE(user_key("row-", "menu-3"), "row-menu-3");
  // Upper case is written as its hex code, so "A" and "a" differ by more than their case.
  EXPECT_NE(user_key("row-", "A"), user_key("row-", "a"));
  // After the prefix and its underscore, G becomes _47, and ü and ß become their two UTF-8 bytes
  // each, _c3_bc and _c3_9f; r and e stay.
  EXPECT_EQ(user_key("word-", "Grüße"), "word-__47r_c3_bc_c3_9fe");
  // Plain words that spell the rest of a fixed key of the same page.
  struct Case {
    const char* prefix;
    const char* word;
    const char* fixed;
  };
  for (const Case& c : {Case{"snippet-", "add", "snippet-add"}, Case{"snippet-", "save", "snippet-save"},
                        Case{"snippet-", "list", "snippet-list"}, Case{"dictionary-edit-", "input", "dictionary-edit-input"},
                        Case{"dictionary-edit-", "save", "dictionary-edit-save"},
                        Case{"dictionary-remove-", "confirm", "dictionary-remove-confirm"},
                        Case{"dictionary-remove-", "cancel", "dictionary-remove-cancel"}}) {
    // The added underscore keeps them apart: "add" gives "snippet-_add", not "snippet-add".
    EXPECT_NE(user_key(c.prefix, c.word), c.fixed) << c.word;
  }
}

TEST(Colours, SrgbConstantsAreDecodedToLinearLight) {
  const Color c = srgb(0x808080);
  // 0x80 is 128 / 255, about 0.502. It lies on the curved part: ((0.502 + 0.055) / 1.055) to the
  // power 2.4 is about 0.216.
  EXPECT_NEAR(c.r, 0.2158605f, 1e-6);
  EXPECT_EQ(srgb(0xFFFFFF).g, 1.0f);
  EXPECT_EQ(srgb(0x000000).b, 0.0f);
  // 10 / 255 is about 0.039, below the sRGB threshold of 0.04045, so the straight part applies and
  // the value is divided by 12.92.
  EXPECT_NEAR(srgb(0x0A0A0A).r, (10.0f / 255) / 12.92f, 1e-7);
}

}  // namespace
}  // namespace talvo::main_window
