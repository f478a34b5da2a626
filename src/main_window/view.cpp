#include "main_window/blocks.h"
#include "main_window/look.h"
#include "main_window/views.h"

namespace talvo::main_window {
namespace {

// Pages not built yet show the page frame with their empty state.
El page_view(const MainWindow& w, const kelp_kit::KitTheme& t) {
  switch (w.page) {
    case kPageSnippets: return page_frame("snippets-page", "Snippets", "No snippets yet.", t);
    case kPageWords: return page_frame("words-page", "Words", "No words or phrases yet.", t);
    case kPageSettings: return page_frame("settings-page", "Settings", "Settings will appear here.", t);
    default: {
      const bool signed_out = w.status.account == AccountStage::SignedOut;
      const char* line = signed_out                ? "Sign in to see your transcripts."
                         : w.visible.empty()       ? "Your transcripts will appear here."
                                                   : "Your transcripts are listed here.";
      El page = page_frame("transcripts-page", "Transcripts", line, t);
      if (w.status.message) {
        page = std::move(page).child(note_text(w.status.message->text, t.colors.danger, t.text_styles.body));
      }
      return page;
    }
  }
}

}  // namespace

bool main_window_key(kelp::el::StateRef state, const KeyEvent& key, Tx& tx) {
  return state.as<MainWindow>().on_key(key, tx);
}

El main_window_view(MainWindow& w, bool system_dark) {
  w.system_dark = system_dark;
  const kelp_kit::KitTheme& t = kit_theme(w.dark());
  std::vector<El> layers;
  El root = El()
                .key("main")
                .width_percent(1)
                .height_percent(1)
                .background(t.colors.background);
  if (!w.setup_open) {
    El page = page_view(w, t);
    palette_view(w, t, layers);
    root = std::move(root).child(rail_view(w, t)).child(std::move(page));
  } else {
    root = std::move(root).child(page_frame("setup", "Set up Talvo", "Setup will appear here.", t));
  }
  El kit_root = El().key("kit-root").width_percent(1).height_percent(1).child(std::move(root));
  for (El& layer : layers) kit_root = std::move(kit_root).child(std::move(layer));
  return kit_root;
}

}  // namespace talvo::main_window
