#pragma once
// One entry of the application's menu bar for the desktop's own menu.

#include <string>
#include <variant>

#include "kelp/el/states.h"
#include "kelp/runtime/tx.h"

namespace kelp::native_menu {

// Which top-level menu holds an item: one of the two built-in menus, or a
// menu named by its title.
struct AppMenu {};
struct WindowMenu {};
struct TitledMenu {
  std::string title;
};
using MenuPlace = std::variant<AppMenu, WindowMenu, TitledMenu>;

// Runs on the UI thread with the application's state when the item is chosen.
using MenuAction = void (*)(el::StateRef, runtime::Tx&);

struct MenuItem {
  std::string id;     // unique among the items that are not separators
  std::string title;  // also names the item in an activation
  MenuPlace menu = AppMenu{};
  bool enabled = true;
  bool separator = false;  // a separator line: its id and title are ignored
  MenuAction action = nullptr;
};

}  // namespace kelp::native_menu
