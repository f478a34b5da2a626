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
#include "main_window/search.h"
#include "main_window/window_status.h"

namespace talvo::main_window {

using EditState = kelp::el::EditState;
using KeyEvent = kelp::el::KeyEvent;
using Tx = kelp::runtime::Tx;

// Pages: 0 Transcripts (rail tab "Dictation"), 1 Snippets, 2 Words, 3 Settings.
inline constexpr std::uint8_t kPageTranscripts = 0, kPageSnippets = 1, kPageWords = 2, kPageSettings = 3;

// A navigation request; `navigate` takes tags 0 to 4.
namespace nav {
struct Page { std::uint8_t page = 0; bool operator==(const Page&) const = default; };
struct Transcript { std::string id; bool operator==(const Transcript&) const = default; };
struct Snippet { std::string id; bool operator==(const Snippet&) const = default; };
struct Word { std::string word; bool operator==(const Word&) const = default; };
struct Setting { std::string key; bool operator==(const Setting&) const = default; };
}  // namespace nav
using NavTarget = std::variant<nav::Page, nav::Transcript, nav::Snippet, nav::Word, nav::Setting>;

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
extern const std::vector<PaletteSetting> kPaletteSettings;

struct MainWindow {
  explicit MainWindow(std::shared_ptr<ControllerLink> link);

  std::shared_ptr<ControllerLink> link;
  std::uint8_t page = kPageTranscripts;
  // Transcripts page.
  EditState search;
  std::uint8_t range = 0;  // 0 Any time, 1 Today, 2 7 days, 3 30 days
  std::vector<std::string> visible;  // ids the feed shows
  std::optional<std::string> selected;
  std::optional<std::string> menu_open;
  std::optional<std::string> delete_armed;
  // Words page: the loaded spellings; none until loaded.
  std::optional<std::vector<std::string>> spellings;
  bool words_loading = false;
  bool words_active = false;
  std::optional<std::string> words_selected;
  // Snippets page: the snippet it was asked to open.
  std::optional<std::string> snippet_open;
  std::uint64_t seen_revision = ~std::uint64_t{0};
  WindowStatus status;
  bool setup_open = false;  // the setup flow (built with its pages)
  bool setup_checked = false;
  bool setup_done = false;
  std::optional<EditState> palette;  // present while the palette is open
  std::uint64_t palette_selection = 0;
  bool capture = false;  // shortcut key capture
  bool mic_menu_open = false;
  bool focused = false;
  bool system_dark = false;
  // Reveals queued by the last navigation, for tests (the transaction carries them too).
  std::optional<std::string> last_reveal;

  // Hooks.
  bool tick();
  bool on_key(const KeyEvent& key, Tx& tx);
  // The window was asked to close: true when it may close now.
  bool on_close();

  bool sync();
  bool leave_page(std::uint8_t target);
  void show_page(std::uint8_t p);
  void cancel_key_capture() { capture = false; }
  void refresh_feed();
  void clear_search();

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
