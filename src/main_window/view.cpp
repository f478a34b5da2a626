/*
 * Assembles the whole window from the current state and passes the key and focus hooks on to
 * `MainWindow`. The main root holds either the setup view or the rail with one page. Views that
 * float something push it into `layers`, and these are added to the kit root after the main root,
 * as its siblings.
 */
#include "main_window/blocks.h"
#include "main_window/formats.h"
#include "main_window/look.h"
#include "main_window/settings_page_view.h"
#include "main_window/snippets_page_view.h"
#include "main_window/setup_views.h"
#include "main_window/transcripts_page.h"
#include "main_window/views.h"
#include "main_window/words_page_view.h"

namespace talvo::main_window {
namespace {

// The settings page alone gets `layers`; the transcripts page keeps its overlays inside its own
// root. An unknown page value gives an empty column, so the rail still has a neighbour that fills
// the space.
El page_view(const MainWindow& w, const kelp_kit::KitTheme& t, std::vector<El>& layers) {
  if (w.page == kPageTranscripts) return transcripts_page(w, t);
  if (w.page == kPageSettings) return settings_page(w, t, layers);
  if (w.page == kPageSnippets) return snippets_page(w, t);
  if (w.page == kPageWords) return words_page(w, t);
  return El::column().flex(1).min_width(0).height_percent(1).padding(32).gap(20);
}

}  // namespace

bool main_window_key(kelp::el::StateRef state, const KeyEvent& key, Tx& tx) {
  return state.as<MainWindow>().on_key(key, tx);
}

void main_window_focus(kelp::el::StateRef state, bool focused, Tx&) { state.as<MainWindow>().on_focus(focused); }

El main_window_view(MainWindow& w, bool system_dark) {
  // Stored before `w.dark()` is asked, so the theme is chosen with this frame's value.
  w.system_dark = system_dark;
  const kelp_kit::KitTheme& t = kit_theme(w.dark());
  std::vector<El> layers;
  El root = El()
                .key("main")
                .role("group")
                // Releases reach the shortcut capture, which saves once every key is up.
                .on_key_up([](MainWindow& s, const KeyEvent& k, Tx& tx) { return s.capture_key_up(k, tx); })
                .width_percent(1)
                .height_percent(1)
                .background(t.colors.raised_fill);
  if (!w.setup_open) {
    // The page runs before the palette, so its layers come first in the list.
    El page = page_view(w, t, layers);
    palette_view(w, t, layers);
    root = std::move(root).child(rail_view(w, t)).child(std::move(page));
  } else {
    root = std::move(root).child(setup_view(w, t, layers));
  }
  El kit_root = El().key("kit-root").width_percent(1).height_percent(1).child(std::move(root));
  for (El& layer : layers) kit_root = std::move(kit_root).child(std::move(layer));
  return kit_root;
}

}  // namespace talvo::main_window
