#pragma once
// A window host's hold on the application's menu bar: installed when the host
// starts, published again whenever the bar's generation moved, and released
// when the host ends. This platform has no menu service: the on-screen host
// reports that once per publication of a bar with items, while the tooling
// hosts serve the bar in-process, where an activation takes the same road a
// menu service would.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>

#include "base/error.h"

#include "kelp/native_menu/menu_state.h"

namespace kelp::native_menu {

class NativeMenu {
 public:
  // Marks the bar served (`simulated` for the tooling hosts) and publishes it;
  // a bar that fails validation is emptied and its error recorded.
  static NativeMenu install(const std::shared_ptr<MenuShared>& app, bool simulated);
  NativeMenu(NativeMenu&& other) noexcept;
  NativeMenu& operator=(NativeMenu&& other) noexcept;
  NativeMenu(const NativeMenu&) = delete;
  NativeMenu& operator=(const NativeMenu&) = delete;
  ~NativeMenu();

  // Publishes the bar when its generation moved since the last publication.
  void sync();

  // What a menu service calls when the user picks `name` (an id or a title):
  // the item's action is posted to the UI thread. `made_under` is the
  // generation the service published; an activation of an older bar is
  // ignored. Any thread.
  static std::expected<void, base::Error> activate(const std::shared_ptr<MenuShared>& app, std::string_view name,
                                                       std::optional<std::uint64_t> made_under);

  const std::optional<std::uint64_t>& synced() const { return synced_; }

 private:
  explicit NativeMenu(std::weak_ptr<MenuShared> app) : app_(std::move(app)) {}
  void uninstall();

  std::optional<std::uint64_t> synced_;
  std::weak_ptr<MenuShared> app_;  // the handle never keeps the application alive
};

}  // namespace kelp::native_menu
