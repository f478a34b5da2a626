#include "main_window/main_window.h"

#include <algorithm>
#include <chrono>

#include "base/white_space.h"
#include "history/history_time.h"
#include "history/local_time.h"
#include "history/palette_rows.h"
#include "main_window/look.h"

namespace talvo::main_window {
namespace {

std::chrono::year_month_day local_today() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  const std::optional<std::tm> tm = history::local_date_time(ms);
  if (!tm) return std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
  return std::chrono::year_month_day(std::chrono::year(tm->tm_year + 1900),
                                     std::chrono::month(static_cast<unsigned>(tm->tm_mon + 1)),
                                     std::chrono::day(static_cast<unsigned>(tm->tm_mday)));
}

bool primary_only(const KeyEvent& k) { return k.cmd && !k.shift && !k.alt; }

}  // namespace

const std::vector<PaletteSetting> kPaletteSettings{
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

MainWindow::MainWindow(std::shared_ptr<ControllerLink> l) : link(std::move(l)) {
  status = window_status(link->controller());
  sync();
}

bool MainWindow::theme_is_dark_now() const { return theme_is_dark(link->store().theme, system_dark); }

void MainWindow::refresh_feed() {
  visible.clear();
  const StoreFacts& store = link->store();
  if (!store.scope) return;
  const SearchQuery query = make_query(search.text);
  std::optional<Date> since;
  const auto today = local_today();
  if (range != 0) {
    const int back = range == 1 ? 0 : range == 2 ? 6 : 29;
    since = Date(std::chrono::sys_days(today) - std::chrono::days(back));
  }
  SearchQuery dated = query;
  dated.since = since;
  for (const history::HistoryEntry& entry : store.saved.entries) {
    if (entry.scope != *store.scope) continue;
    if (find_match_ranges(dated, entry.text, history::history_local_day(entry))) visible.push_back(entry.id);
  }
}

void MainWindow::clear_search() {
  search = EditState();
  selected.reset();
  refresh_feed();
}

bool MainWindow::sync() {
  bool changed = false;
  const StoreFacts& store = link->store();
  if (store.revision != seen_revision) {
    seen_revision = store.revision;
    refresh_feed();
    if (!setup_checked && !store.loading) setup_checked = true;  // the setup flow comes with its pages
    changed = true;
  }
  WindowStatus fresh = window_status(link->controller());
  if (fresh != status) {
    status = std::move(fresh);
    changed = true;
  }
  return changed;
}

bool MainWindow::tick() { return sync(); }

bool MainWindow::leave_page(std::uint8_t target) {
  if (target == page) return true;
  // The Snippets and Words pages' leave guards come with those pages.
  cancel_key_capture();
  mic_menu_open = false;
  setup_done = false;
  return true;
}

void MainWindow::show_page(std::uint8_t p) {
  if (!leave_page(p)) return;
  page = p;
  menu_open.reset();
  delete_armed.reset();
  words_active = p == kPageWords;
}

bool MainWindow::on_key(const KeyEvent& key, Tx& tx) {
  using kelp::el::NamedKey;
  if (std::holds_alternative<kelp::el::ModifierChange>(key.key)) return false;
  if (capture) return true;
  const auto* named = std::get_if<NamedKey>(&key.key);
  if (named && *named == NamedKey::Escape && mic_menu_open) {
    mic_menu_open = false;
    return true;
  }
  if (setup_open) return false;
  const auto* command = std::get_if<kelp::el::CommandKey>(&key.key);
  if (primary_only(key) && command && (command->ch == 'k' || command->ch == 'K')) {
    toggle_palette();
    return true;
  }
  if (palette) return palette_key(key, tx);
  if (primary_only(key) && command) {
    switch (command->ch) {
      case '1': show_page(kPageTranscripts); return true;
      case '2': show_page(kPageSettings); return true;
      case '3': show_page(kPageSnippets); return true;
      case '4': show_page(kPageWords); return true;
      default: return false;
    }
  }
  if (key.ctrl || key.alt || key.shift || key.logo || key.cmd || page != kPageTranscripts) return false;
  if (named && *named == NamedKey::Escape) {
    if (menu_open) {
      menu_open.reset();
      return true;
    }
    if (delete_armed) {
      delete_armed.reset();
      return true;
    }
    if (!make_query(search.text).words.empty() || range != 0) {
      range = 0;
      clear_search();
      return true;
    }
  }
  return false;
}

bool MainWindow::on_close() {
  setup_open = false;
  cancel_key_capture();
  mic_menu_open = false;
  // The Snippets and Words pages' leave guards come with those pages.
  focused = false;
  link->ask(Ask::WindowFocused, 0);
  return true;
}

void MainWindow::toggle_palette() {
  if (palette) {
    palette.reset();
    return;
  }
  if (!spellings && !words_loading) words_loading = true;  // the Words page's load comes with that page
  mic_menu_open = false;
  menu_open.reset();
  palette = EditState();
  palette_selection = 0;
}

std::vector<PaletteGroup> MainWindow::palette_results() const {
  std::vector<PaletteGroup> groups;
  if (!palette || base::trim_white_space(palette->text).empty()) return groups;
  const SearchQuery query = make_query(palette->text);
  const auto today = local_today();
  const QueryMatcher matcher(query, today);
  const StoreFacts& store = link->store();
  auto group = [&](const char* title, const char* icon, std::vector<history::PaletteRow> rows, auto target) {
    if (rows.empty()) return;
    PaletteGroup g{title, icon, {}};
    for (history::PaletteRow& row : rows) {
      NavTarget t = target(row);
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
  if (spellings) {
    group("Words", "talvo-book", history::spelling_rows(*spellings, matcher, most),
          [](const history::PaletteRow& r) -> NavTarget { return nav::Word{r.key}; });
  }
  std::vector<history::SettingsItem> items;
  for (const PaletteSetting& s : kPaletteSettings) items.push_back({s.title, s.keywords, s.section});
  group("Settings", "talvo-sliders", history::setting_rows(items, store.update_channel_set, matcher, most),
        [](const history::PaletteRow& r) -> NavTarget { return nav::Setting{r.key}; });
  return groups;
}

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
      std::uint64_t at = palette_selection;
      for (const PaletteGroup& g : groups) {
        if (at < g.matches.size()) {
          const NavTarget target = g.matches[at].target;
          navigate(target, tx);
          return true;
        }
        at -= g.matches.size();
      }
      return true;
    }
    case NamedKey::Up:
      if (palette_selection > 0) --palette_selection;
      reveal_palette_highlight(palette_selection, tx);
      return true;
    case NamedKey::Down:
      if (total == 0) return false;
      palette_selection = std::min(palette_selection + 1, total - 1);
      reveal_palette_highlight(palette_selection, tx);
      return true;
    case NamedKey::Escape: palette.reset(); return true;
    default: return false;
  }
}

void MainWindow::navigate(const NavTarget& target, Tx& tx) {
  palette.reset();
  const std::uint8_t to = std::visit(
      [](const auto& t) -> std::uint8_t {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, nav::Page>) return t.page;
        if constexpr (std::is_same_v<T, nav::Transcript>) return kPageTranscripts;
        if constexpr (std::is_same_v<T, nav::Snippet>) return kPageSnippets;
        if constexpr (std::is_same_v<T, nav::Word>) return kPageWords;
        return kPageSettings;
      },
      target);
  if (!leave_page(to)) return;
  page = to;
  menu_open.reset();
  delete_armed.reset();
  words_active = to == kPageWords;
  if (const auto* t = std::get_if<nav::Transcript>(&target)) {
    if (std::find(visible.begin(), visible.end(), t->id) == visible.end()) {
      range = 0;
      search = EditState();
      selected.reset();
      refresh_feed();
    }
    last_reveal = user_key("row-", t->id);
    tx.reveal(*last_reveal);
    selected = t->id;
  } else if (const auto* s = std::get_if<nav::Snippet>(&target)) {
    snippet_open = s->id;
  } else if (const auto* w = std::get_if<nav::Word>(&target)) {
    words_selected = w->word;
    last_reveal = user_key("word-", w->word);
    tx.reveal(*last_reveal);
  } else if (const auto* s = std::get_if<nav::Setting>(&target)) {
    last_reveal = s->key;
    tx.reveal(s->key);
  }
}

}  // namespace talvo::main_window
