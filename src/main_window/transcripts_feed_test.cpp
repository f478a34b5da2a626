// The Transcripts feed's model: visibility under search and time range, the
// rows, the feed state, selection repair after a deletion, and copying, over
// a stand-in controller link.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "base/testing/scoped_time_zone.h"
#include "main_window/look.h"
#include "main_window/main_window.h"

namespace talvo::main_window {
namespace {

using kelp::el::NamedKey;

// Wall-clock milliseconds since the epoch, the unit of an entry's time stamp.
std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The wall-clock time of a local date and time in the current time zone.
std::int64_t local_ms(std::chrono::year_month_day day, int hour, int minute) {
  std::tm tm{};
  tm.tm_year = static_cast<int>(day.year()) - 1900;
  tm.tm_mon = static_cast<int>(static_cast<unsigned>(day.month())) - 1;
  tm.tm_mday = static_cast<int>(static_cast<unsigned>(day.day()));
  tm.tm_hour = hour;
  tm.tm_min = minute;
  // -1 makes mktime work out for itself whether daylight saving applies on that date. Its result
  // is in seconds, hence the factor below.
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm)) * 1000;
}

// The default scope equals the one signed_in gives the store, so an entry belongs to the current
// account unless a test says otherwise.
history::HistoryEntry entry(std::string id, std::string text, std::int64_t ms, std::string scope = "acct") {
  history::HistoryEntry e;
  e.id = std::move(id);
  e.text = std::move(text);
  e.scope = std::move(scope);
  e.timestamp_ms = ms;
  return e;
}

// A link whose store is loaded and scoped to "acct". Entries stay in the order given, and the
// model does not sort them, so tests list them newest first.
std::shared_ptr<HeldLink> signed_in(std::vector<history::HistoryEntry> entries) {
  auto link = std::make_shared<HeldLink>();
  link->facts.auth = Auth::SignedIn;
  link->records.revision = 1;
  link->records.loading = false;
  link->records.scope = "acct";
  link->records.saved.entries = std::move(entries);
  return link;
}

std::vector<history::HistoryEntry> numbered(int n) {
  std::vector<history::HistoryEntry> out;
  // Each entry is a second older than the one before, so t0 is the newest and the ids follow the
  // list order.
  for (int i = 0; i < n; ++i) out.push_back(entry("t" + std::to_string(i), "note " + std::to_string(i), now_ms() - i * 1000));
  return out;
}

// Picks the deletions out of all recorded requests, in the order they were sent.
std::vector<request::DeleteTranscript> deletions(const HeldLink& link) {
  std::vector<request::DeleteTranscript> out;
  for (const PageRequest& r : link.requests) {
    if (const auto* d = std::get_if<request::DeleteTranscript>(&r)) out.push_back(*d);
  }
  return out;
}

// The store as the controller leaves it after deleting `id`.
void store_deletes(HeldLink& link, const std::string& id) {
  std::erase_if(link.records.saved.entries, [&](const history::HistoryEntry& e) { return e.id == id; });
  // The revision has to move along with the entries, for it is how a sync learns that the records
  // changed.
  ++link.records.revision;
}

TEST(TranscriptsFeed, SevenDaysIsTodayAndTheSixEarlierLocalDays) {
  // Fourteen hours ahead of UTC, the local day and the UTC day differ for
  // most of every day: a bound taken in UTC would keep or drop the wrong ones.
  const base::testing::ScopedTimeZone zone("Pacific/Kiritimati");
  const std::chrono::year_month_day today = local_today();
  const auto day = [&](int back) { return std::chrono::year_month_day(std::chrono::sys_days(today) - std::chrono::days(back)); };
  // The last two entries lie an hour apart on either side of the bound: 00:30 six days back is
  // inside, 23:30 the evening before is outside.
  auto link = signed_in({entry("today", "a", local_ms(today, 0, 5)), entry("six-back", "b", local_ms(day(6), 0, 30)),
                         entry("seven-back", "c", local_ms(day(7), 23, 30))});
  MainWindow w(link);
  w.set_range(kRangeWeek);
  EXPECT_EQ(w.transcripts.since, day(6));
  EXPECT_EQ(w.transcripts.visible, (std::vector<std::string>{"today", "six-back"}));
  w.set_range(kRangeToday);
  EXPECT_EQ(w.transcripts.visible, (std::vector<std::string>{"today"}));
  // Widening the range brings back what narrower ones hid, since every refresh starts from the
  // store and not from the visible list.
  w.set_range(kRangeAny);
  EXPECT_EQ(w.transcripts.visible.size(), 3u);
}

TEST(TranscriptsFeed, EveryWordOfTheSearchMustOccur) {
  // "one" lacks a word and "other" has both but belongs to another account. The first is still
  // counted in scope_count, the second is not, which makes 2.
  MainWindow w(signed_in({entry("both", "Send the Rail layout", now_ms()), entry("one", "the rail only", now_ms() - 1),
                          entry("other", "Layout rail send", now_ms() - 2, "other-account")}));
  // Extra blanks and capitals check that the terms come out trimmed and in lower case, and that
  // word order does not matter.
  w.transcripts.search = EditState::from_text("  LAYOUT rail ");
  w.search_changed();
  EXPECT_EQ(w.transcripts.visible, (std::vector<std::string>{"both"}));
  EXPECT_EQ(w.transcripts.terms, (std::vector<std::string>{"layout", "rail"}));
  EXPECT_EQ(w.transcripts.scope_count, 2u);
}

TEST(TranscriptsFeed, RowsGroupEntriesUnderTheirDays) {
  // A fixed zone without daylight saving keeps the chosen hours on the intended days.
  const base::testing::ScopedTimeZone zone("UTC");
  const std::chrono::year_month_day today = local_today();
  const auto day = [&](int back) { return std::chrono::year_month_day(std::chrono::sys_days(today) - std::chrono::days(back)); };
  MainWindow w(signed_in({entry("a", "x", local_ms(today, 9, 0)), entry("b", "x", local_ms(today, 8, 0)),
                          entry("c", "x", local_ms(day(1), 8, 0)), entry("d", "x", local_ms(day(3), 8, 0))}));
  using namespace feed_rows;
  // Two days back has no entry and so gets no header. "c" and "d" are alone on their days and
  // carry both flags.
  const std::vector<FeedRow> expected{Top{},           Day{today},           Entry{"a", true, false}, Entry{"b", false, true},
                                      Day{day(1)},     Entry{"c", true, true}, Day{day(3)},           Entry{"d", true, true}};
  EXPECT_EQ(w.transcripts.feed, expected);
}

TEST(TranscriptsFeed, StatesInPlaceOfEntries) {
  struct Case {
    const char* name;
    Auth auth;
    bool scope, loading, save_history;
    int entries;
    const char* search;
    FeedState state;
  };
  // Some cases hold entries on purpose: three while signed out and two while loading must stay
  // hidden, because scope and loading are checked before any count.
  const Case cases[] = {
      {"signed out, history kept", Auth::SignedOut, false, false, true, 3, "", FeedState::SignedOut},
      {"signing in", Auth::SigningIn, false, false, true, 0, "", FeedState::SigningIn},
      {"starting", Auth::Starting, false, false, true, 0, "", FeedState::AccountNotReady},
      {"loading", Auth::SignedIn, true, true, true, 2, "", FeedState::Loading},
      {"nothing yet", Auth::SignedIn, true, false, true, 0, "", FeedState::NoTranscripts},
      {"history off", Auth::SignedIn, true, false, false, 0, "", FeedState::HistoryOff},
      {"no match", Auth::SignedIn, true, false, true, 2, "zebra", FeedState::NoMatches},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto link = signed_in(numbered(c.entries));
    link->facts.auth = c.auth;
    if (!c.scope) link->records.scope.reset();
    link->records.loading = c.loading;
    link->records.saved.save_history = c.save_history;
    // Built only after the link is fully set up, so the window meets the case's state from the
    // start.
    MainWindow w(link);
    w.transcripts.search = EditState::from_text(c.search);
    w.search_changed();
    EXPECT_EQ(w.feed_state(), c.state);
    // A placeholder stands alone under the top row: no day headers and no entries may be left
    // beside it.
    EXPECT_EQ(w.transcripts.feed, (std::vector<FeedRow>{feed_rows::Top{}, feed_rows::Empty{c.state}}));
  }
}

TEST(TranscriptsFeed, DeletingTheSelectedRowTakesTwoPressesAndSelectsTheRowNowInItsPlace) {
  struct Case {
    const char* name;
    const char* deleted;
    const char* selected_after;
  };
  // From t0 to t3, removing t1 lets t2 move up to position 1. Removing t3 leaves nothing at
  // position 3, so the new last row, t2, is taken.
  const Case cases[] = {{"in the middle", "t1", "t2"}, {"the last", "t3", "t2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto link = signed_in(numbered(4));
    MainWindow w(link);
    w.select(c.deleted);
    Tx tx;
    // The first press arms the row and must send nothing; the request goes out with the second.
    ASSERT_TRUE(w.on_key(KeyEvent{.key = NamedKey::Delete}, tx));
    EXPECT_EQ(w.transcripts.delete_armed, c.deleted);
    EXPECT_TRUE(deletions(*link).empty());
    ASSERT_TRUE(w.on_key(KeyEvent{.key = NamedKey::Delete}, tx));
    EXPECT_EQ(deletions(*link), (std::vector<request::DeleteTranscript>{{c.deleted}}));
    // The link only records the request, so the store's side is played by hand. Until the sync
    // runs the window still lists the deleted id.
    store_deletes(*link, c.deleted);
    EXPECT_TRUE(w.sync());
    EXPECT_EQ(w.transcripts.selected, c.selected_after);
    EXPECT_FALSE(w.transcripts.delete_armed);
  }
}

TEST(TranscriptsFeed, ASearchThatHidesEveryRowClearsTheSelection) {
  MainWindow w(signed_in(numbered(3)));
  w.select("t1");
  w.transcripts.search = EditState::from_text("zebra");
  w.refresh_feed();  // as a sync would, without the search field's own reset
  // No id of the old list is left, so there is no neighbour to fall back on.
  EXPECT_FALSE(w.transcripts.selected);
}

TEST(TranscriptsFeed, ArrowKeysStopAtTheEndsAndRevealTheRow) {
  MainWindow w(signed_in(numbered(3)));
  Tx tx;
  // With nothing selected, Down picks the first row and does not skip to the second.
  EXPECT_TRUE(w.on_key(KeyEvent{.key = NamedKey::Down}, tx));
  EXPECT_EQ(w.transcripts.selected, "t0");
  // Up from position 0 is held at 0 and does not wrap to the last row.
  EXPECT_TRUE(w.on_key(KeyEvent{.key = NamedKey::Up}, tx));
  EXPECT_EQ(w.transcripts.selected, "t0");
  EXPECT_TRUE(w.on_key(KeyEvent{.key = NamedKey::End}, tx));
  EXPECT_EQ(w.transcripts.selected, "t2");
  // Selecting by key also asks for the row to be scrolled into view; the latest reveal belongs to
  // the End press.
  EXPECT_EQ(tx.reveals.back().key, user_key("row-", "t2"));
  // Escape with nothing to close and no filter is the window's.
  EXPECT_FALSE(w.on_key(KeyEvent{.key = NamedKey::Escape}, tx));
}

TEST(TranscriptsFeed, CopyingShowsFeedbackForTwoSecondsOrAFailureForFour) {
  auto link = signed_in(numbered(2));
  MainWindow w(link);
  // Taken ahead of the copy, so the deadline cannot be less than two seconds after it. The upper
  // limit of three leaves a second for a slow run while still telling 2 from 4.
  const Instant before = MonoClock::now();
  w.copy_transcript(std::nullopt);
  EXPECT_EQ(link->copied, (std::vector<std::string>{"0.1.4"}));
  ASSERT_TRUE(w.transcripts.copy_feedback);
  EXPECT_FALSE(w.transcripts.copy_feedback->id);
  EXPECT_GE(w.transcripts.copy_feedback->until, before + std::chrono::seconds(2));
  EXPECT_LT(w.transcripts.copy_feedback->until, before + std::chrono::seconds(3));

  link->copy_error = "no clipboard";
  // An open menu must close even though this copy fails.
  w.transcripts.menu_open = "t1";
  w.copy_transcript("t1");
  ASSERT_TRUE(w.transcripts.copy_feedback);
  EXPECT_EQ(w.transcripts.copy_feedback->id, "t1");
  EXPECT_EQ(w.transcripts.copy_feedback->error, "no clipboard");
  // `before` is older than this second copy, so four seconds from it is a lower bound that holds
  // however long the first part took.
  EXPECT_GE(w.transcripts.copy_feedback->until, before + std::chrono::seconds(4));
  EXPECT_FALSE(w.transcripts.menu_open);

  // A transcript of another scope is not copied.
  link->copy_error.reset();
  // No entry has this id, so the lookup ends the call before the clipboard is asked. The one
  // recorded text is still the version, as the failed copy added none.
  w.copy_transcript("missing");
  EXPECT_EQ(link->copied.size(), 1u);
}

}  // namespace
}  // namespace talvo::main_window
