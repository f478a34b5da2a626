#include "main/app/main_window_scenes.h"

#include <cstdint>
#include <string>

#include "main/controller/window_hub.h"
#include "main_window/main_window.h"

namespace talvo::main {
namespace {

using main_window::MainWindow;

// The stored theme byte: 0 light, 1 dark.
constexpr std::uint8_t kSceneLight = 0, kSceneDark = 1;

// The records loaded, the sign-in read and the scope applied, shown in
// `theme`; the window then takes them in as at a frame.
void settle_for_scene(MainWindow& w, std::uint8_t theme) {
  if (auto* link = dynamic_cast<controller::HubLink*>(w.link.get())) {
    link->hub().settle_scene(theme);
    link->refresh();
  }
  w.sync();
}

// The search palette open on the query "rail".
void scene_opens_palette(MainWindow& w) {
  w.toggle_palette();
  if (w.palette) *w.palette = kelp::el::EditState::from_text("rail");
}

// The report dialog on the first listed transcript, its text already
// corrected by the removal of the first "so ", its first reason chosen.
void scene_opens_first_report(MainWindow& w) {
  if (w.transcripts.visible.empty()) return;
  w.open_report(w.transcripts.visible.front());
  if (!w.reports.report) return;
  std::string text = w.reports.report_text.text;
  if (const std::size_t at = text.find("so "); at != std::string::npos) text.erase(at, 3);
  w.reports.report_text = kelp::el::EditState::from_text(text);
  w.reports.report_text.focused = false;
  w.reports.report->reason = 0;
}

void scene_opens_setup(MainWindow& w) { w.open_setup(); }

struct SceneRow {
  const char* name;
  std::uint8_t theme;
  std::uint8_t page;
  void (*over)(MainWindow&);  // what the scene opens over its page; none: nothing
};

constexpr SceneRow kSceneRows[] = {
    {"dictation", kSceneLight, main_window::kPageTranscripts, nullptr},
    {"snippets", kSceneLight, main_window::kPageSnippets, nullptr},
    {"words", kSceneLight, main_window::kPageWords, nullptr},
    {"settings", kSceneLight, main_window::kPageSettings, nullptr},
    {"dark", kSceneDark, main_window::kPageTranscripts, nullptr},
    {"dark-settings", kSceneDark, main_window::kPageSettings, nullptr},
    {"dark-snippets", kSceneDark, main_window::kPageSnippets, nullptr},
    {"dark-words", kSceneDark, main_window::kPageWords, nullptr},
    {"palette", kSceneLight, main_window::kPageTranscripts, scene_opens_palette},
    {"dark-palette", kSceneDark, main_window::kPageTranscripts, scene_opens_palette},
    {"report", kSceneLight, main_window::kPageTranscripts, scene_opens_first_report},
    {"dark-report", kSceneDark, main_window::kPageTranscripts, scene_opens_first_report},
    {"setup", kSceneLight, main_window::kPageTranscripts, scene_opens_setup},
};

}  // namespace

std::vector<kelp::app::Scene> main_window_scenes() {
  std::vector<kelp::app::Scene> scenes;
  for (const SceneRow& row : kSceneRows) {
    scenes.push_back({.name = row.name, .set = [row](kelp::el::StateRef s) {
                        auto& w = s.as<MainWindow>();
                        settle_for_scene(w, row.theme);
                        // The Words page, shown, fetches its list.
                        w.show_page(row.page);
                        if (row.over) row.over(w);
                      }});
  }
  return scenes;
}

}  // namespace talvo::main
