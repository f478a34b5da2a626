#pragma once
// The main window's state and its frame, key, close and focus hooks, page
// switching, and the search palette's state and navigation. Everything runs
// on the window's UI thread; the controller and the local records are
// reached through the window's `ControllerLink`.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kelp/el/edit_state.h"
#include "kelp/el/key.h"
#include "kelp/runtime/tx.h"
#include "main_window/facts.h"
#include "main_window/key_capture.h"
#include "main_window/report_dialog.h"
#include "main_window/search.h"
#include "main_window/nav_target.h"
#include "main_window/settings_page.h"
#include "main_window/snippets_page.h"
#include "main_window/setup.h"
#include "main_window/timed_work.h"
#include "main_window/transcripts_feed.h"
#include "main_window/window_status.h"
#include "main_window/words_page.h"

namespace talvo::main_window {

using EditState = kelp::el::EditState;
using KeyEvent = kelp::el::KeyEvent;
using Tx = kelp::runtime::Tx;

// Pages: 0 Transcripts (rail tab "Dictation"), 1 Snippets, 2 Words, 3 Settings.
inline constexpr std::uint8_t kPageTranscripts = 0, kPageSnippets = 1, kPageWords = 2, kPageSettings = 3;


// One palette result and one group of them.
struct PaletteMatch {
  std::string title;
  std::vector<MatchRange> title_ranges;
  std::string subtitle;
  std::optional<std::string> detail;
  NavTarget target;
};
struct PaletteGroup {
  const char* title = "";
  const char* icon = "";
  std::vector<PaletteMatch> matches;  // 1 to 6
};

// The settings the palette finds ("Other apps" is never offered).
struct PaletteSetting {
  const char* title;
  const char* keywords;
  const char* section;
};
extern const std::vector<PaletteSetting> palette_settings;

struct MainWindow {
  explicit MainWindow(std::shared_ptr<ControllerLink> link);

  std::shared_ptr<ControllerLink> link;
  std::uint8_t page = kPageTranscripts;
  TranscriptsPage transcripts;
  SettingsPage settings;
  ReportState reports;
  SnippetsPage snippets;
  DictionaryPage words;
  std::uint64_t seen_revision = ~std::uint64_t{0};
  WindowStatus status;
  bool setup_open = false;  // the setup flow (built with its pages)
  SetupPanel setup;  // the setup flow while `setup_open`
  bool setup_checked = false;
  bool setup_done = false;
  std::optional<EditState> palette;  // present while the palette is open
  std::uint64_t palette_selection = 0;
  KeyCapture capture;  // shortcut key capture
  bool mic_menu_open = false;
  bool focused = false;
  bool system_dark = false;
  // Reveals queued by the last navigation, for tests (the transaction carries them too).
  std::optional<std::string> last_reveal;

  // Hooks.
  bool tick();
  // What `tick` has to run for without an event: every tick while a report's
  // recording plays, else when the copy feedback, the report confirmation or
  // the shown Words page's refresh falls due.
  TimedWork timed_work() const;
  bool on_key(const KeyEvent& key, Tx& tx);
  // The window was asked to close: true when it may close now.
  bool on_close();
  // The window gained or lost the keyboard focus.
  void on_focus(bool now_focused);

  bool sync();
  // Whether the shown page may be left for `target` (on page `to`); a page
  // with unsaved text refuses and keeps `target` for after its confirmation.
  bool leave_page(std::uint8_t to, const NavTarget& target);
  void show_page(std::uint8_t p);

  // The Transcripts feed (transcripts_feed.cpp).
  void refresh_feed();
  void rebuild_feed();
  FeedState feed_state() const;
  bool search_available() const;
  void clear_search();
  void search_changed();
  void set_range(std::uint8_t range);
  bool search_key(const KeyEvent& key, Tx& tx);
  void select(const std::string& id);
  void select_index(std::size_t index, Tx& tx);
  void move_selection(int step, Tx& tx);
  void toggle_row_menu(const std::string& id);
  void delete_transcript(const std::string& id);
  void copy_transcript(const std::optional<std::string>& id);
  bool transcripts_key(const KeyEvent& key, Tx& tx);
  const history::HistoryEntry* scoped_entry(std::string_view id) const;

  // Shortcut key capture (key_capture.cpp).
  void begin_key_capture();
  void cancel_key_capture();
  bool capture_modifiers(ModifierSet modifiers);
  bool capture_key(const KeyEvent& key);
  bool capture_key_up(const KeyEvent& key, Tx& tx);
  void set_shortcut_candidate(const std::string& name, ModifierSet modifiers);
  void commit_capture();

  // The Settings page (settings_page.cpp).
  void refresh_microphones();
  void toggle_microphone_menu();
  void set_theme(std::uint8_t theme);
  void flip_sound(std::uint8_t which);  // 0 start and end, 1 done, 2 error
  void press_save_history();
  // The Settings page's update channel choice: Stable, or Nightly when `nightly`.
  void update_channel_handler(bool nightly);

  // The report dialog (report_dialog.cpp).
  void open_report(const std::string& id);
  void close_report();
  void toggle_playback();
  void stop_report_playback();
  void send_report();
  // The controller's answer to a send of the dialog opened as `generation`.
  void report_finished(std::uint64_t generation, const std::string& id, const std::optional<std::string>& error);
  void take_back_report();
  void take_back_finished(const std::string& id, const std::optional<std::string>& error);
  void choose_reason(std::uint8_t index);

  // The setup flow (setup_flow.cpp).
  void open_setup();
  bool sync_setup();
  void setup_continue();
  void setup_back();
  void go_to_setup_step(SetupStep target, std::optional<Progress> progress);
  void close_setup(bool finished);
  bool start_mic_check();
  void stop_mic_check();
  void reset_practice();
  // The stored progress with the session's findings, at `step`.
  Progress current_progress(SetupStep step) const;
  SetupDone setup_done_flags() const;

  // Hands what the Snippets page asked for to the frame's transaction.
  void post_snippets(Tx& tx);
  // Hands what the Words page asked for to the frame's transaction.
  void post_words(Tx& tx);

  // Applies the controller's answers to the pages' requests; true when one changed something.
  bool take_answers();

  // The palette.
  void toggle_palette();
  std::vector<PaletteGroup> palette_results() const;
  bool palette_key(const KeyEvent& key, Tx& tx);
  void navigate(const NavTarget& target, Tx& tx);

  bool dark() const { return theme_is_dark_now(); }

 private:
  bool theme_is_dark_now() const;
};

// Queues what brings the palette row at `index` into view: 0 scrolls
// "palette-results" to its start, any other index reveals "palette-hit-N".
void reveal_palette_highlight(std::uint64_t index, Tx& tx);

}  // namespace talvo::main_window
