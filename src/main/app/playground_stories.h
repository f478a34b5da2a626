#pragma once
// What Talvo's main window shows in kelp's playground beside its scenes:
// every control of the widget kit as a story.

#include <memory>

#include "kelp/app/app_spec.h"

namespace talvo::main {

// The stories, the open shortcut (Ctrl+Alt+Shift+P) and the group order.
std::shared_ptr<const kelp::playground::PlaygroundSpec> talvo_playground();

}  // namespace talvo::main
