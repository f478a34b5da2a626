#pragma once
// The application's menu bar as every host that shows the application sees
// it: the items, the errors of validation and publication, the publication
// token and whether a host serves it. It lives behind one lock in a record
// the application shares with its handle, so that a menu service on another
// thread could read it and report clicks.

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/poison_lock.h"
#include "kelp/el/states.h"
#include "kelp/native_menu/menu_item.h"
#include "kelp/native_menu/native_menu_error.h"
#include "kelp/runtime/tx.h"

namespace kelp::native_menu {

struct MenuState {
  std::vector<MenuItem> items;           // in declaration order
  std::vector<base::Error> errors;       // every error, appended in order; each carries a NativeMenuError
  std::uint64_t generation = 0;          // the publication token
  bool active = false;                   // a host has installed the bar
  bool simulated = false;                // served in-process, by a tooling host

  // The item that `name` names: an id first, else a title that only one item has.
  std::expected<std::size_t, base::Error> find_item(std::string_view name) const;
  static std::expected<void, base::Error> validate(std::span<const MenuItem> items);
};

// A message for the UI thread: run with the application's state and a fresh
// transaction; true when it changed the state.
using MenuMessage = std::move_only_function<bool(el::StateRef, runtime::Tx&)>;
// Hands a message to the application's inbox; callable from any thread.
using MenuPost = std::function<void(MenuMessage)>;

struct MenuShared {
  base::PoisonLock<MenuState> state;
  // Set by the application handle that owns the record.
  MenuPost post;
};

using MenuGuard = base::PoisonLock<MenuState>::Guard;
// A lock whose last holder failed stops the program: the bar may be half written.
void stop_if_poisoned(const MenuGuard& guard);

}  // namespace kelp::native_menu
