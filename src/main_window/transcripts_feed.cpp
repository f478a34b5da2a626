/*
 * Keeps the Transcripts page's model in step with the store, the search text and the time range.
 * refresh_feed filters the current scope's entries into the visible ids, repairs what referred to
 * ids that vanished, and ends in rebuild_feed, which turns those ids into rows or into a single
 * placeholder chosen by feed_state. Operations that change the filter must go through
 * refresh_feed, since feed_state relies on the count and the visible list it left. Selection,
 * menu, armed deletion and copy feedback are kept as ids, not positions, so they survive a
 * reordered list. Key handlers return true when they used the key and false to pass it on.
 */
#include <algorithm>
#include <chrono>
#include <unordered_set>

#include "base/fatal.h"
#include "history/history_time.h"
#include "history/local_time.h"
#include "main_window/look.h"
#include "main_window/main_window.h"

namespace talvo::main_window {

using std::chrono::year_month_day;

year_month_day local_today() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  const std::optional<std::tm> tm = history::local_date_time(ms);
  if (!tm) base::fatal("today's local date cannot be represented");
  // std::tm counts years from 1900 and months from 0, whereas the calendar types take the plain
  // numbers, so a tm_mon of 0 becomes month 1, January.
  return year_month_day(std::chrono::year(tm->tm_year + 1900), std::chrono::month(static_cast<unsigned>(tm->tm_mon + 1)),
                        std::chrono::day(static_cast<unsigned>(tm->tm_mday)));
}

// Today is part of the range, so 7 days reaches back 6 and 30 days reaches back 29. Any other
// value, kRangeAny included, means no lower bound.
std::optional<year_month_day> range_since(std::uint8_t range, year_month_day today) {
  int back = 0;
  switch (range) {
    case kRangeToday: back = 0; break;
    case kRangeWeek: back = 6; break;
    case kRangeMonth: back = 29; break;
    default: return std::nullopt;
  }
  // Subtracting on sys_days crosses month ends correctly: 3 March less 6 days is 25 February in a
  // common year.
  return year_month_day(std::chrono::sys_days(today) - std::chrono::days(back));
}

// try_emplace does the lookup and the insertion in one step. Only a time stamp not seen before
// gets the costly conversion, which then replaces the placeholder date; entries with equal stamps
// share one result.
year_month_day TranscriptsPage::day_of(const history::HistoryEntry& entry) {
  const auto [at, added] = days.try_emplace(entry.timestamp_ms);
  if (added) at->second = history::history_local_day(entry);
  return at->second;
}

// The pointer leads into the store's own list, so use it before the store can change and keep the
// id, not the pointer. Without a scope no entry is found, whatever the store still holds.
const history::HistoryEntry* MainWindow::scoped_entry(std::string_view id) const {
  const StoreFacts& store = link->store();
  if (!store.scope) return nullptr;
  for (const history::HistoryEntry& e : store.saved.entries) {
    if (e.scope == *store.scope && e.id == id) return &e;
  }
  return nullptr;
}

namespace {

bool in_ids(const std::unordered_set<std::string>& ids, const std::optional<std::string>& id) {
  return id && ids.contains(*id);
}

// The selection after the visible list changed: kept when still visible,
// else the id now at its old position (the last one when the list got
// shorter), none when nothing of the old list is left.
std::optional<std::string> repaired_selection(const std::optional<std::string>& selected,
                                              const std::vector<std::string>& old_list,
                                              const std::vector<std::string>& fresh,
                                              const std::unordered_set<std::string>& fresh_ids) {
  if (!selected || fresh_ids.contains(*selected)) return selected;
  const auto at = std::find(old_list.begin(), old_list.end(), *selected);
  // If no old id survives, the list is a different one and its positions mean nothing: with a, b,
  // c replaced by x, y, a selected b becomes no selection rather than y.
  const bool any_left = std::any_of(old_list.begin(), old_list.end(), [&](const std::string& id) { return fresh_ids.contains(id); });
  if (at == old_list.end() || !any_left || fresh.empty()) return std::nullopt;
  const auto position = static_cast<std::size_t>(at - old_list.begin());
  // With t0 to t3 listed, deleting t1 leaves t2 at position 1, which is chosen. Deleting t3 gives
  // position 3 in a list of three, cut to 2, which is t2 again. `fresh` is not empty here, so
  // size() - 1 cannot wrap.
  return fresh[std::min(position, fresh.size() - 1)];
}

}  // namespace

// Recomputes everything from the store, so it can be called after any change to records, text or
// range. When the visible ids come out the same, selection, menu and armed deletion are left
// alone.
void MainWindow::refresh_feed() {
  TranscriptsPage& t = transcripts;
  const StoreFacts& store = link->store();
  const year_month_day today = local_today();
  t.since = range_since(t.range, today);
  SearchQuery query = make_query(t.search.text);
  t.terms = query.words;
  query.since = t.since;
  // Counts the scope's entries before the filter is applied; this is how feed_state tells a search
  // without matches from an account without transcripts.
  t.scope_count = 0;
  std::vector<std::string> fresh;
  if (store.scope) {
    for (const history::HistoryEntry& entry : store.saved.entries) {
      if (entry.scope != *store.scope) continue;
      ++t.scope_count;
      // Only a time range needs the local day here.
      const year_month_day day = t.since ? t.day_of(entry) : today;
      if (find_match_ranges(query, entry.text, day)) fresh.push_back(entry.id);
    }
  }
  if (fresh != t.visible) {
    const std::unordered_set<std::string> ids(fresh.begin(), fresh.end());
    // t.visible must still be the old list here, because the repair needs the old position. It is
    // replaced at the end of this block.
    t.selected = repaired_selection(t.selected, t.visible, fresh, ids);
    if (!in_ids(ids, t.menu_open)) t.menu_open.reset();
    if (!in_ids(ids, t.delete_armed)) t.delete_armed.reset();
    // Feedback for the version text has no id and stays, whatever happens to the rows.
    if (t.copy_feedback && t.copy_feedback->id && !ids.contains(*t.copy_feedback->id)) t.copy_feedback.reset();
    t.visible = std::move(fresh);
  }
  // Needed even when the ids are unchanged: the end of loading or a new account stage alters the
  // rows without altering the list.
  rebuild_feed();
}

// The order decides. A missing scope comes first and is explained by the account's stage, then
// loading hides even entries already present, and only then do the counts from the last refresh
// matter.
FeedState MainWindow::feed_state() const {
  const StoreFacts& store = link->store();
  if (!store.scope) {
    if (status.account == AccountStage::SignedOut) return FeedState::SignedOut;
    if (status.account == AccountStage::SigningIn) return FeedState::SigningIn;
    return FeedState::AccountNotReady;
  }
  if (store.loading) return FeedState::Loading;
  if (transcripts.scope_count > 0) return transcripts.visible.empty() ? FeedState::NoMatches : FeedState::Entries;
  return store.saved.save_history ? FeedState::NoTranscripts : FeedState::HistoryOff;
}

void MainWindow::rebuild_feed() {
  TranscriptsPage& t = transcripts;
  std::vector<FeedRow> rows{feed_rows::Top{}};
  const FeedState state = feed_state();
  if (state != FeedState::Entries) {
    rows.emplace_back(feed_rows::Empty{state});
    t.feed = std::move(rows);
    return;
  }
  const std::unordered_set<std::string> ids(t.visible.begin(), t.visible.end());
  const StoreFacts& store = link->store();
  std::vector<std::pair<const history::HistoryEntry*, year_month_day>> listed;
  for (const history::HistoryEntry& e : store.saved.entries) {
    // Reading *store.scope is valid because feed_state returns Entries only with a scope set.
    // Walking the store keeps its order in the rows.
    if (e.scope == *store.scope && ids.contains(e.id)) listed.emplace_back(&e, t.day_of(e));
  }
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const year_month_day day = listed[i].second;
    // A day begins where the previous entry's day differs and ends where the next one's does. For
    // two entries today and one yesterday the flags are first, last, and both. Entries of one day
    // must be neighbours to share a header.
    const bool first = i == 0 || listed[i - 1].second != day;
    const bool last = i + 1 == listed.size() || listed[i + 1].second != day;
    if (first) rows.emplace_back(feed_rows::Day{day});
    rows.emplace_back(feed_rows::Entry{listed[i].first->id, first, last});
  }
  t.feed = std::move(rows);
}

bool MainWindow::search_available() const {
  const FeedState s = feed_state();
  return s == FeedState::NoMatches || s == FeedState::Entries;
}

// Also drops the time range, not just the text. The selection is cleared before the refresh, which
// would otherwise keep it.
void MainWindow::clear_search() {
  TranscriptsPage& t = transcripts;
  t.range = kRangeAny;
  t.search = EditState();
  t.selected.reset();
  t.menu_open.reset();
  t.delete_armed.reset();
  refresh_feed();
}

// A new filter starts without a selection; the repair in refresh_feed serves changes that come
// from the store.
void MainWindow::search_changed() {
  transcripts.selected.reset();
  transcripts.menu_open.reset();
  transcripts.delete_armed.reset();
  refresh_feed();
}

void MainWindow::set_range(std::uint8_t range) {
  // Choosing the current range again must not cost the user the selection.
  if (range == transcripts.range) return;
  transcripts.range = range;
  search_changed();
}

bool MainWindow::search_key(const KeyEvent& key, Tx& tx) {
  using kelp::el::NamedKey;
  const auto* named = std::get_if<NamedKey>(&key.key);
  if (!named || key.shift || key.alt || key.ctrl || key.logo || key.cmd) return false;
  if (*named == NamedKey::Escape) {
    // Escape works in two stages: the first press clears a filter that is in effect, and with none
    // left the next one leaves the field.
    if (!transcripts.terms.empty() || transcripts.since) {
      clear_search();
    } else {
      tx.release_focus = true;
    }
    return true;
  }
  if (*named == NamedKey::Enter) {
    tx.release_focus = true;
    // Moves on to the first match. With no matches select_index does nothing, but the field has
    // still given up the focus.
    select_index(0, tx);
    return true;
  }
  return false;
}

void MainWindow::select(const std::string& id) {
  TranscriptsPage& t = transcripts;
  if (t.selected == id) return;
  // Moving to another row withdraws a pending deletion, so a later delete press has to start again
  // there.
  if (t.delete_armed && *t.delete_armed != id) t.delete_armed.reset();
  t.selected = id;
}

void MainWindow::select_index(std::size_t index, Tx& tx) {
  if (index >= transcripts.visible.size()) return;
  const std::string id = transcripts.visible[index];
  // The key must be built just as the feed builds its row keys, or the reveal finds no row.
  last_reveal = user_key("row-", id);
  tx.reveal(*last_reveal);
  transcripts.menu_open.reset();
  select(id);
}

void MainWindow::move_selection(int step, Tx& tx) {
  const std::vector<std::string>& list = transcripts.visible;
  if (list.empty()) return;
  const auto at = transcripts.selected ? std::find(list.begin(), list.end(), *transcripts.selected) : list.end();
  // Without a selection either direction starts at the first row.
  if (at == list.end()) {
    select_index(0, tx);
    return;
  }
  // Signed arithmetic lets a step up from position 0 give -1, which the clamp turns back into 0;
  // unsigned it would wrap to a huge index.
  const auto position = static_cast<std::int64_t>(at - list.begin()) + step;
  const auto last = static_cast<std::int64_t>(list.size()) - 1;
  select_index(static_cast<std::size_t>(std::clamp<std::int64_t>(position, 0, last)), tx);
}

void MainWindow::toggle_row_menu(const std::string& id) {
  if (transcripts.menu_open == id) {
    transcripts.menu_open.reset();
  } else {
    transcripts.menu_open = id;
  }
  select(id);
}

void MainWindow::delete_transcript(const std::string& id) {
  if (transcripts.delete_armed == id) {
    transcripts.delete_armed.reset();
    // The store deletes it where it lives; its change counter moves, and the
    // next sync refreshes the feed.
    link->request(request::DeleteTranscript{id});
    return;
  }
  // The first press only arms and selects. Arming one id replaces another, so at most one row is
  // armed; select leaves it armed, since it disarms only a different id.
  transcripts.delete_armed = id;
  select(id);
}

void MainWindow::copy_transcript(const std::optional<std::string>& id) {
  std::string text = kVersionText;
  if (id) {
    const history::HistoryEntry* entry = scoped_entry(*id);
    // An unknown id ends here, before the clipboard and the earlier feedback are touched.
    if (!entry) return;
    text = entry->text;
  }
  const std::expected<void, std::string> copied = link->copy_text(text);
  // Read after the copy, so the two seconds for success or four for an error count from the moment
  // the result is known.
  const Instant now = MonoClock::now();
  transcripts.copy_feedback = CopyFeedback{
      .id = id,
      .error = copied ? std::nullopt : std::optional<std::string>(copied.error()),
      .until = now + (copied ? std::chrono::seconds(2) : std::chrono::seconds(4)),
  };
  transcripts.menu_open.reset();
}

// Command shortcuts are settled first, and plain keys count only without any modifier. A shortcut
// that does not apply, such as copy with nothing selected, returns false and is left to others.
bool MainWindow::transcripts_key(const KeyEvent& key, Tx& tx) {
  using kelp::el::NamedKey;
  TranscriptsPage& t = transcripts;
  const auto* command = std::get_if<kelp::el::CommandKey>(&key.key);
  if (command && key.cmd && !key.shift && !key.alt) {
    if ((command->ch == 'c' || command->ch == 'C') && t.selected) {
      copy_transcript(t.selected);
      return true;
    }
    if ((command->ch == 'f' || command->ch == 'F') && search_available()) {
      tx.scroll_to_key({.key = "feed", .x = 0, .y = 0});
      t.search.focused = true;
      return true;
    }
    return false;
  }
  if (key.ctrl || key.alt || key.shift || key.logo || key.cmd) return false;
  const auto* named = std::get_if<NamedKey>(&key.key);
  if (!named) return false;
  switch (*named) {
    case NamedKey::Enter:
      if (!t.delete_armed) return false;
      delete_transcript(*t.delete_armed);
      return true;
    case NamedKey::Backspace:
    case NamedKey::Delete:
      if (!t.selected) return false;
      t.menu_open.reset();
      delete_transcript(*t.selected);
      return true;
    case NamedKey::Up: move_selection(-1, tx); return true;
    case NamedKey::Down: move_selection(1, tx); return true;
    case NamedKey::Home: select_index(0, tx); return true;
    // An empty list would make size() - 1 wrap around; index 0 is passed instead, and select_index
    // rejects it.
    case NamedKey::End: select_index(t.visible.empty() ? 0 : t.visible.size() - 1, tx); return true;
    case NamedKey::Escape:
      // Each Escape undoes one thing: the menu, then the armed deletion, then the filter. With
      // none of these left the key is passed on.
      if (t.menu_open) {
        t.menu_open.reset();
        return true;
      }
      if (t.delete_armed) {
        t.delete_armed.reset();
        return true;
      }
      if (!t.terms.empty() || t.since) {
        clear_search();
        return true;
      }
      return false;
    default: return false;
  }
}

}  // namespace talvo::main_window
