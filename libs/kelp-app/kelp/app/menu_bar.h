#pragma once
// The application's menu bar as its hosts serve it: the items the
// application declares, in a record whose activations reach the
// application's inbox, so an item's action runs on the UI thread.

#include <memory>

#include "kelp/native_menu/menu_state.h"

namespace kelp::app {

struct AppSpec;

std::shared_ptr<native_menu::MenuShared> menu_bar(const AppSpec& spec);

}  // namespace kelp::app
