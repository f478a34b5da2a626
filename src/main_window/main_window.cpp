/*
 * Keeps the window in step with the controller by polling: the constructor and each tick call
 * sync, which compares the store's revision and a freshly built status with the last ones seen,
 * refreshes pages where they differ, then applies waiting answers. Keys pass through on_key, whose
 * order of checks decides who gets them: capture, setup, palette, then the shown page. Moves by
 * digit key or palette result go through leave_page, where a page with unsaved text can refuse.
 * The palette stores only its text and a row index; the results are computed again on each call.
 */
#include "main_window/main_window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "base/white_space.h"
#include "history/history_time.h"
#include "history/local_time.h"
#include "history/palette_rows.h"
#include "main_window/look.h"

namespace talvo::main_window {
namespace {

// Ctrl is not looked at, so an event with both cmd and ctrl set still counts as primary.
bool primary_only(const KeyEvent& k) { return k.cmd && !k.shift && !k.alt; }

}  // namespace

// The third column is both the subtitle of the result and the key that navigate reveals on the
// Settings page: choosing "Microphone" reveals "Dictation". Its text therefore has to match the
// key of a section there.
const std::vector<PaletteSetting> palette_settings{
    {"Shortcut", "hotkey keys hold record", "Dictation"},
    {"Microphone", "mic input device", "Dictation"},
    {"Start and end sound", "sounds", "Sounds"},
    {"Done sound", "sounds paste", "Sounds"},
    {"Error sound", "sounds fail", "Sounds"},
    {"Save history", "transcripts", "History"},
    {"Theme", "dark light system appearance", "General"},
    {"Updates", "channel stable nightly", "General"},
    {"Run setup", "onboarding wizard", "General"},
};

// Members are initialised in declaration order, so link already holds the pointer when snippets
// and words are built from it. They take the member because l is empty after the move.
MainWindow::MainWindow(std::shared_ptr<ControllerLink> l) : link(std::move(l)), snippets(link), words(link) {
  // Set before the first sync, whose store branch refreshes the feed and the snippets ahead of its
  // own status check.
  status = window_status(link->controller());
  snippets.account_status = status.account;
  words.account_status = status.account;
  // Answers given to an earlier window are not this one's.
  const PageAnswers& answers = link->controller().answers;
  // Sequence numbers start at 1, so 0 means that no answer has been seen. In the lists below the
  // last entry has the highest number, and marking it as seen skips those before it too.
  capture.seen_answer = answers.shortcut ? answers.shortcut->seq : 0;
  if (!answers.reports_sent.empty()) reports.seen_sent = answers.reports_sent.back().seq;
  if (!answers.reports_taken_back.empty()) reports.seen_taken_back = answers.reports_taken_back.back().seq;
  if (!answers.storage_problems.empty()) transcripts.seen_problem = answers.storage_problems.back().seq;
  settings.mic_generation = answers.mic_generation;
  sync();
  refresh_microphones();
}

bool MainWindow::theme_is_dark_now() const { return theme_is_dark(link->store().theme, system_dark); }

bool MainWindow::sync() {
  bool changed = false;
  const StoreFacts& store = link->store();
  // seen_revision starts at the largest 64-bit value, so the constructor's sync enters this branch
  // for a store at any lower revision, 0 included.
  if (store.revision != seen_revision) {
    seen_revision = store.revision;
    transcripts.days.clear();
    refresh_feed();
    snippets.sync();
    // The dialog and the confirmation hold only a transcript's id, so they go once scoped_entry no
    // longer finds that transcript.
    if (reports.report && !scoped_entry(reports.report->id)) close_report();
    if (reports.confirmation && !scoped_entry(reports.confirmation->id)) reports.confirmation.reset();
    // Setup starts by itself once per run, when the stored progress is still pending.
    if (!setup_checked && !store.loading) {
      // Set even when setup does not open, so progress that turns pending later does not open it.
      // While the store is loading the flag stays false, and the check waits for a later revision.
      setup_checked = true;
      if (store.progress.status == SetupStatus::pending) open_setup();
    }
    changed = true;
  }
  WindowStatus fresh = window_status(link->controller());
  // Compared apart from the revision, because the status can change while the store stands still.
  // Both pages get the new account status before words.sync runs.
  if (fresh != status) {
    status = std::move(fresh);
    snippets.account_status = status.account;
    words.account_status = status.account;
    words.sync();
    rebuild_feed();
    changed = true;
  }
  // The |= form calls each function whatever changed already holds; a short-circuiting || would
  // leave later answers waiting.
  changed |= take_answers();
  changed |= snippets.take_results();
  changed |= words.take_results();
  changed |= sync_setup();
  return changed;
}

bool MainWindow::tick() {
  // Runs first because it can drop the confirmation whose deadline is checked below.
  bool changed = sync();
  if (page == kPageWords) {
    changed |= words.sync();
    // A shown page fetches when shown, 30 seconds after each finished request, and at once after a failed save.
    changed |= words.refresh_if_due();
  }
  const Instant now = MonoClock::now();
  if (reports.playback) {
    // The player's position moves every frame until the recording has played.
    changed = true;
    // changed is already true here, so the tick that ends the playback is still reported as a
    // change.
    if (MonoClock::now() - reports.playback->started >= reports.playback->duration) reports.playback.reset();
  }
  // A deadline equal to now counts as passed, so a tick at exactly the time given by timed_work
  // clears it.
  if (reports.confirmation && reports.confirmation->until <= now) {
    reports.confirmation.reset();
    changed = true;
  }
  if (transcripts.copy_feedback && transcripts.copy_feedback->until <= now) {
    transcripts.copy_feedback.reset();
    changed = true;
  }
  return changed;
}

// Has to name each deadline that tick acts on; one left out would pass unnoticed until some other
// event caused a tick.
TimedWork MainWindow::timed_work() const {
  TimedWork work{.ticking = reports.playback.has_value()};
  if (reports.confirmation) work = work.due_by(reports.confirmation->until);
  if (transcripts.copy_feedback) work = work.due_by(transcripts.copy_feedback->until);
  if (page == kPageWords && words.active && !words.in_flight) work = work.due_by(words.refresh_at);
  return work;
}

// Moving to the page already shown skips the guards and the resets, so choosing another snippet
// while on Snippets is left to that page's request_navigation.
bool MainWindow::leave_page(std::uint8_t to, const NavTarget& target) {
  if (to == page) return true;
  // Unsaved edits hold the move until they are saved or discarded; the page
  // then carries out the whole target, the row to show with its page.
  if (page == kPageSnippets && !snippets.leave_guard(target)) return false;
  if (page == kPageWords && !words.leave_guard(target)) return false;
  // Reached only after the guard has agreed, so a refused move leaves a running capture and an
  // open menu as they were.
  cancel_key_capture();
  mic_menu_open = false;
  setup_done = false;
  return true;
}

// The row menu and an armed delete are reset even when p is the page already shown.
void MainWindow::show_page(std::uint8_t p) {
  if (!leave_page(p, nav::Page{p})) return;
  page = p;
  transcripts.menu_open.reset();
  transcripts.delete_armed.reset();
  words.set_active(p == kPageWords);
}

// True means the key was used. False leaves it to others, such as the palette's text field.
bool MainWindow::on_key(const KeyEvent& key, Tx& tx) {
  using kelp::el::NamedKey;
  // Modifier changes go to the capture code even when no capture runs, so the palette and the
  // pages don't see them.
  if (std::holds_alternative<kelp::el::ModifierChange>(key.key)) return capture_key(key);
  // Comes before the shortcuts below, so Cmd+2 pressed during a capture goes to the capture and
  // does not open Settings.
  if (capture.running()) return capture_key(key);
  const auto* named = std::get_if<NamedKey>(&key.key);
  if (named && *named == NamedKey::Escape && mic_menu_open) {
    mic_menu_open = false;
    return true;
  }
  // Stops here so that neither the palette key nor the page digits act behind the setup flow.
  if (setup_open) return false;
  const auto* command = std::get_if<kelp::el::CommandKey>(&key.key);
  // Checked before the open palette gets its keys, so the same shortcut also closes it.
  if (primary_only(key) && command && (command->ch == 'k' || command->ch == 'K')) {
    toggle_palette();
    return true;
  }
  // Whatever palette_key declines is not offered to the page underneath, and the page digits do
  // nothing while the palette is open.
  if (palette) return palette_key(key, tx);
  if (primary_only(key) && command) {
    // The digits do not follow the page constants: '2' opens Settings, which is page 3. The key
    // counts as used even if the page refuses to be left.
    switch (command->ch) {
      case '1': show_page(kPageTranscripts); return true;
      case '2': show_page(kPageSettings); return true;
      case '3': show_page(kPageSnippets); return true;
      case '4': show_page(kPageWords); return true;
      default: break;
    }
  }
  if (page == kPageSnippets) {
    const bool taken = snippets.on_key(key);
    // Runs whether or not the key was taken, and before returning, so what the page queued goes
    // out with this frame's transaction.
    post_snippets(tx);
    return taken;
  }
  if (page == kPageWords) {
    const bool taken = words.on_key(key);
    post_words(tx);
    return taken;
  }
  if (page != kPageTranscripts) return false;
  return transcripts_key(key, tx);
}

void MainWindow::on_focus(bool now_focused) {
  focused = now_focused;
  // The controller takes the practice shortcut only while the window is in front.
  link->ask(Ask::WindowFocused, now_focused ? 1 : 0);
  if (!now_focused) cancel_key_capture();
}

// Setup, capture and playback are ended before the guards are asked, so they stay ended when the
// close is refused.
bool MainWindow::on_close() {
  close_setup(false);
  setup.opening.reset();
  cancel_key_capture();
  mic_menu_open = false;
  stop_report_playback();
  // A page with unsaved text keeps the window open and shows its own confirmation.
  const NavTarget first_page = nav::Page{kPageTranscripts};
  std::optional<std::uint8_t> refused;
  // Both pages are asked, whichever is shown. Words is asked only if Snippets agrees, so one close
  // raises at most one confirmation.
  if (!snippets.leave_guard(first_page)) {
    refused = kPageSnippets;
  } else if (!words.leave_guard(first_page)) {
    refused = kPageWords;
  }
  if (refused) {
    // Assigned directly, because leave_page could refuse the switch to the page that has to show
    // its confirmation.
    page = *refused;
    transcripts.menu_open.reset();
    transcripts.delete_armed.reset();
    words.set_active(page == kPageWords);
    return false;
  }
  focused = false;
  link->ask(Ask::WindowFocused, 0);
  return true;
}

void MainWindow::toggle_palette() {
  if (palette) {
    palette.reset();
    return;
  }
  // So that spellings can be found, the Words page loads its list.
  if (!words.words && !words.in_flight) words.submit(std::nullopt, "");
  mic_menu_open = false;
  transcripts.menu_open.reset();
  palette = EditState();
  palette_selection = 0;
}

// Groups come in a fixed order and empty ones are left out. palette_selection counts rows straight
// through that order, so whatever draws or picks a row has to use the same one.
std::vector<PaletteGroup> MainWindow::palette_results() const {
  std::vector<PaletteGroup> groups;
  if (!palette || base::trim_white_space(palette->text).empty()) return groups;
  const SearchQuery query = make_query(palette->text);
  // Read once, so the matcher and the transcript rows agree on the day even around midnight.
  const auto today = local_today();
  const QueryMatcher matcher(query, today);
  const StoreFacts& store = link->store();
  auto group = [&](const char* title, const char* icon, std::vector<history::PaletteRow> rows, auto target) {
    if (rows.empty()) return;
    PaletteGroup g{title, icon, {}};
    for (history::PaletteRow& row : rows) {
      NavTarget t = target(row);
      // Computed before row.title is moved away in the next statement. There the row's tag becomes
      // the match's subtitle, and the row's subtitle becomes its detail.
      std::vector<MatchRange> ranges = collect_sorted_matches(query, row.title);
      g.matches.push_back(PaletteMatch{std::move(row.title), std::move(ranges),
                                       std::move(row.tag), std::move(row.subtitle), std::move(t)});
    }
    groups.push_back(std::move(g));
  };
  constexpr std::size_t most = history::palette_rows_per_kind;
  group("Transcripts", "talvo-wave", history::transcript_rows(store.saved, store.scope, matcher, most, today),
        [](const history::PaletteRow& r) -> NavTarget { return nav::Transcript{r.key}; });
  group("Snippets", "talvo-snippets", history::snippet_rows(store.saved, store.scope, matcher, most),
        [](const history::PaletteRow& r) -> NavTarget { return nav::Snippet{r.key}; });
  // Until the dictionary has loaded there is no Words group, and the Settings rows follow the
  // snippets directly.
  if (words.words) {
    group("Words", "talvo-book", history::spelling_rows(*words.words, matcher, most),
          [](const history::PaletteRow& r) -> NavTarget { return nav::Word{r.key}; });
  }
  std::vector<history::SettingsItem> items;
  for (const PaletteSetting& s : palette_settings) items.push_back({s.title, s.keywords, s.section});
  group("Settings", "talvo-sliders", history::setting_rows(items, store.update_channel_set, matcher, most),
        [](const history::PaletteRow& r) -> NavTarget { return nav::Setting{r.key}; });
  return groups;
}

// The index counts across groups: after six transcripts, "palette-hit-6" is the first snippet.
void reveal_palette_highlight(std::uint64_t index, Tx& tx) {
  if (index > 0) {
    tx.reveal("palette-hit-" + std::to_string(index));
  } else {
    tx.scroll_to_key({.key = "palette-results", .x = 0, .y = 0});
  }
}

bool MainWindow::palette_key(const KeyEvent& key, Tx& tx) {
  using kelp::el::NamedKey;
  const std::vector<PaletteGroup> groups = palette_results();
  std::uint64_t total = 0;
  for (const PaletteGroup& g : groups) total += g.matches.size();
  if (!palette) return false;
  const auto* named = std::get_if<NamedKey>(&key.key);
  if (!named) return false;
  switch (*named) {
    case NamedKey::Enter: {
      // Walks the groups, subtracting their sizes. With groups of 6 and 3 rows, selection 7 skips
      // the first, becomes 1 and picks the second row of the next group.
      std::uint64_t at = palette_selection;
      for (const PaletteGroup& g : groups) {
        if (at < g.matches.size()) {
          const NavTarget target = g.matches[at].target;
          navigate(target, tx);
          return true;
        }
        at -= g.matches.size();
      }
      // No row at this index, as with an empty result list: Enter is still used up and the palette
      // stays open.
      return true;
    }
    case NamedKey::Up:
      // The index is unsigned, so 0 must not be decremented. Up on the first row still scrolls the
      // list to its start.
      if (palette_selection > 0) --palette_selection;
      reveal_palette_highlight(palette_selection, tx);
      return true;
    case NamedKey::Down:
      if (total == 0) return false;
      // total is at least 1 here, so total - 1 cannot wrap. An index left beyond a shortened list
      // is pulled back to its last row.
      palette_selection = std::min(palette_selection + 1, total - 1);
      reveal_palette_highlight(palette_selection, tx);
      return true;
    case NamedKey::Escape: palette.reset(); return true;
    default: return false;
  }
}

void MainWindow::navigate(const NavTarget& target, Tx& tx) {
  // Closes before the guard is asked, so the palette is gone even if the page refuses the move.
  palette.reset();
  const std::uint8_t to = std::visit(
      [](const auto& t) -> std::uint8_t {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, nav::Page>) return t.page;
        if constexpr (std::is_same_v<T, nav::Transcript>) return kPageTranscripts;
        if constexpr (std::is_same_v<T, nav::Snippet>) return kPageSnippets;
        if constexpr (std::is_same_v<T, nav::Word>) return kPageWords;
        // Reached for nav::Setting, and also for any kind added to NavTarget without a branch
        // above.
        return kPageSettings;
      },
      target);
  if (!leave_page(to, target)) return;
  page = to;
  transcripts.menu_open.reset();
  transcripts.delete_armed.reset();
  words.set_active(to == kPageWords);
  if (const auto* t = std::get_if<nav::Transcript>(&target)) {
    const std::vector<std::string>& visible = transcripts.visible;
    // A row hidden by the search cannot be revealed, so the search is cleared before the reveal is
    // queued.
    if (std::find(visible.begin(), visible.end(), t->id) == visible.end()) clear_search();
    last_reveal = user_key("row-", t->id);
    tx.reveal(*last_reveal);
    select(t->id);
  } else if (const auto* s = std::get_if<nav::Snippet>(&target)) {
    snippets.request_navigation(*s);
    post_snippets(tx);
  } else if (const auto* w = std::get_if<nav::Word>(&target)) {
    words.jump_to(w->word);
    post_words(tx);
  } else if (const auto* s = std::get_if<nav::Setting>(&target)) {
    // Used as it stands, without user_key, since the key comes from the fixed palette table and
    // not from user text.
    last_reveal = s->key;
    tx.reveal(s->key);
  }
}

}  // namespace talvo::main_window
