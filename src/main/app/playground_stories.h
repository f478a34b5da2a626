#pragma once
// What Talvo's main window shows in kelp's playground: every control of the
// widget kit as a story, and the window's pages as scenes of its own state.

#include <memory>
#include <vector>

#include "kelp/app/app_spec.h"

namespace talvo::main {

// The main window's pages, each a scene with setup finished.
std::vector<kelp::app::Scene> page_scenes();
// The stories, the open shortcut (Ctrl+Alt+Shift+P) and the group order.
std::shared_ptr<const kelp::playground::PlaygroundSpec> talvo_playground();

}  // namespace talvo::main
