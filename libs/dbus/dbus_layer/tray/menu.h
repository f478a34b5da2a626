#pragma once
// The menu model of a tray icon: items with an identifier, a text and an
// enabled state, or separators, in an order that can change while the menu is
// published. Items are handles: changing one shows in every menu that holds it.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/error.h"

namespace dbus_layer::tray {

class MenuItem {
 public:
  static MenuItem standard(std::string id, std::string text, bool enabled);
  static MenuItem separator();

  const std::string& id() const { return state_->id; }
  bool is_separator() const { return state_->separator; }
  std::string text() const;
  bool enabled() const;
  void set_text(std::string text);
  void set_enabled(bool enabled);

  // The number the published menu gives the item (never 0, which is the root).
  std::int32_t number() const { return state_->number; }
  bool same(const MenuItem& other) const { return state_ == other.state_; }

 private:
  friend class Menu;
  struct State {
    std::int32_t number = 0;
    std::string id;
    bool separator = false;
    mutable std::mutex mutex;
    std::string text;
    bool enabled = true;
    // Told about text and enabled changes (the publishing side), outside the lock.
    std::function<void(std::int32_t)> changed;
  };
  explicit MenuItem(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

class Menu {
 public:
  Menu();

  std::expected<void, base::Error> append(const MenuItem& item);
  std::expected<void, base::Error> insert(const MenuItem& item, std::size_t position);
  std::expected<void, base::Error> remove(const MenuItem& item);

  std::vector<MenuItem> items() const;
  // Bumped by every change of order or of an item.
  std::uint32_t revision() const;

  // The publishing side: told the new revision after the order changed, or the
  // item's number after an item changed.
  void on_change(std::function<void(std::uint32_t revision)> layout,
                 std::function<void(std::int32_t number)> item);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace dbus_layer::tray
