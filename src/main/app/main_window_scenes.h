#pragma once
// The main window's scenes: named starting points of its state for the
// tooling's runs (--scene) and the playground. Each brings the records and
// the sign-in to rest, shows them in the scene's theme, then opens its page
// and what the scene shows over it. A scene of a window that is not the
// application's (no hub behind its link) only opens the page.

#include <vector>

#include "kelp/app/app_spec.h"

namespace talvo::main {

// "dictation", "snippets", "words", "settings", "dark", "dark-settings",
// "dark-snippets", "dark-words", "palette", "dark-palette", "report",
// "dark-report", "setup", in this order.
std::vector<kelp::app::Scene> main_window_scenes();

}  // namespace talvo::main
