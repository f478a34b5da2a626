/*
 * Ties a host's lifetime to the shared menu record: install marks it active, sync publishes each
 * new generation once, and destruction empties it. An activation runs in two halves. The calling
 * thread resolves the name and posts a message, and the UI thread checks the bar again before
 * running the action. The generation links the halves, so a click on a replaced bar has no effect.
 */
#include "kelp/native_menu/native_menu.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace kelp::native_menu {
namespace {

// The activation's message: on the UI thread the bar is looked at again, and
// the item's action runs only when the same bar is still served and the item
// can still be chosen. The lock is released before the action runs.
MenuMessage activation_message(std::weak_ptr<MenuShared> app, std::string id, std::uint64_t generation) {
  // The message holds the record weakly, so one waiting in the inbox does not keep the
  // application's menu alive.
  return [app = std::move(app), id = std::move(id), generation](el::StateRef state, runtime::Tx& tx) {
    const std::shared_ptr<MenuShared> shared = app.lock();
    if (!shared) return false;
    MenuAction action = nullptr;
    {
      MenuGuard guard = shared->state.lock();
      stop_if_poisoned(guard);
      if (!guard->active || guard->generation != generation) return false;
      // The lookup runs in full again, so an item disabled or removed since the click is refused
      // here.
      const std::expected<std::size_t, base::Error> found = guard->find_item(id);
      if (!found) return false;
      action = guard->items[*found].action;
    }
    if (action == nullptr) return false;
    action(state, tx);
    return true;
  };
}

void report_publication(const base::Error& error) {
  const std::string line = "kelp: " + error.message() + "\n";
  std::fputs(line.c_str(), stderr);
}

}  // namespace

// An invalid bar stays active but empty, so the sync that follows finds nothing to complain about
// and the error is recorded once. The lock is released before sync, which takes it itself.
NativeMenu NativeMenu::install(const std::shared_ptr<MenuShared>& app, bool simulated) {
  {
    MenuGuard guard = app->state.lock();
    stop_if_poisoned(guard);
    guard->active = true;
    guard->simulated = simulated;
    if (std::expected<void, base::Error> valid = MenuState::validate(guard->items); !valid) {
      guard->items.clear();
      guard->errors.push_back(std::move(valid.error()));
    }
  }
  NativeMenu menu(app);
  menu.sync();
  return menu;
}

// Both members are emptied in the source, so its destructor finds no application and leaves the
// bar to the new handle.
NativeMenu::NativeMenu(NativeMenu&& other) noexcept
    : synced_(std::exchange(other.synced_, std::nullopt)), app_(std::exchange(other.app_, {})) {}

NativeMenu& NativeMenu::operator=(NativeMenu&& other) noexcept {
  // Without this check a self-assignment would uninstall its own bar.
  if (this == &other) return *this;
  uninstall();
  synced_ = std::exchange(other.synced_, std::nullopt);
  app_ = std::exchange(other.app_, {});
  return *this;
}

NativeMenu::~NativeMenu() { uninstall(); }

void NativeMenu::sync() {
  const std::shared_ptr<MenuShared> shared = app_.lock();
  if (!shared) return;
  std::vector<MenuItem> items;
  std::uint64_t generation = 0;
  bool simulated = false;
  {
    MenuGuard guard = shared->state.lock();
    stop_if_poisoned(guard);
    // An empty synced_ equals no generation, so the first call publishes even generation 0.
    if (synced_ == guard->generation) return;
    // Copied out so that validation and printing happen without holding the lock.
    items = guard->items;
    generation = guard->generation;
    simulated = guard->simulated;
  }
  // Noted before the outcome is known, so a failed publication is not repeated until the
  // generation moves.
  synced_ = generation;
  const std::expected<void, base::Error> published = MenuState::validate(items);
  if (published && (simulated || items.empty())) return;
  const base::Error error =
      published ? base::Error::of(NativeMenuError{.kind = MenuErrorKind::Unsupported}) : published.error();
  report_publication(error);
  MenuGuard guard = shared->state.lock();
  stop_if_poisoned(guard);
  guard->errors.push_back(error);
}

void NativeMenu::uninstall() {
  // Emptying app_ first makes a second call do nothing.
  const std::shared_ptr<MenuShared> shared = std::exchange(app_, {}).lock();
  if (!shared) return;
  MenuGuard guard = shared->state.lock();
  stop_if_poisoned(guard);
  guard->active = false;
  guard->items.clear();
}

std::expected<void, base::Error> NativeMenu::activate(const std::shared_ptr<MenuShared>& app, std::string_view name,
                                                          std::optional<std::uint64_t> made_under) {
  // Without an inbox to carry the activation, nothing runs the application.
  if (!app->post) return std::unexpected(base::Error::of(NativeMenuError{.kind = MenuErrorKind::AppNotRunning}));
  std::string id;
  std::uint64_t generation = 0;
  {
    MenuGuard guard = app->state.lock();
    stop_if_poisoned(guard);
    // A stale activation counts as success, since there is nothing to tell the user. Without
    // made_under the check is skipped.
    if (made_under && *made_under != guard->generation) return {};
    const std::expected<std::size_t, base::Error> found = guard->find_item(name);
    if (!found) return std::unexpected(found.error());
    // A title is turned into its id here, and the generation is read under the same lock, so the
    // message refers to exactly the item found.
    id = guard->items[*found].id;
    generation = guard->generation;
  }
  // Posted with the lock released, so an inbox that ran the message at once could still take it.
  app->post(activation_message(app, std::move(id), generation));
  return {};
}

}  // namespace kelp::native_menu
