/*
 * Keeps a menu as an ordered list of shared item handles and reports changes through callbacks.
 * Menu::on_change stores one callback for the order and hands the other to the items; insert and
 * remove attach and detach it as items come and go. Callbacks run on the changing thread after the
 * locks are released, because they may read the menu or the item again. Where both locks are
 * needed, the menu's is taken before the item's.
 */
#include "dbus_layer/tray/menu.h"

#include <algorithm>
#include <atomic>

namespace dbus_layer::tray {
namespace {

// Numbers start at 1 and count up across the whole process, separators included, which keeps 0
// free for the root: the first item gets 1, the next 2.
std::int32_t next_number() {
  static std::atomic<std::int32_t> next{1};
  return next.fetch_add(1);
}

}  // namespace

MenuItem MenuItem::standard(std::string id, std::string text, bool enabled) {
  auto state = std::make_shared<State>();
  state->number = next_number();
  state->id = std::move(id);
  state->text = std::move(text);
  state->enabled = enabled;
  return MenuItem(std::move(state));
}

MenuItem MenuItem::separator() {
  auto state = std::make_shared<State>();
  state->number = next_number();
  state->separator = true;
  return MenuItem(std::move(state));
}

std::string MenuItem::text() const {
  std::lock_guard lock(state_->mutex);
  return state_->text;
}

bool MenuItem::enabled() const {
  std::lock_guard lock(state_->mutex);
  return state_->enabled;
}

void MenuItem::set_text(std::string text) {
  std::function<void(std::int32_t)> changed;
  {
    std::lock_guard lock(state_->mutex);
    // An equal text returns before the callback is fetched, so setting the same text twice gives
    // one notice.
    if (state_->text == text) return;
    state_->text = std::move(text);
    changed = state_->changed;
  }
  if (changed) changed(state_->number);
}

void MenuItem::set_enabled(bool enabled) {
  std::function<void(std::int32_t)> changed;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->enabled == enabled) return;
    state_->enabled = enabled;
    changed = state_->changed;
  }
  if (changed) changed(state_->number);
}

struct Menu::State {
  mutable std::mutex mutex;
  std::vector<MenuItem> items;
  std::uint32_t revision = 1;
  std::function<void(std::uint32_t)> layout;
  std::function<void(std::int32_t)> item;
};

Menu::Menu() : state_(std::make_shared<State>()) {}

std::expected<void, base::Error> Menu::append(const MenuItem& item) {
  std::size_t size;
  {
    std::lock_guard lock(state_->mutex);
    size = state_->items.size();
  }
  return insert(item, size);
}

std::expected<void, base::Error> Menu::insert(const MenuItem& item, std::size_t position) {
  std::function<void(std::uint32_t)> layout;
  std::uint32_t revision;
  {
    std::lock_guard lock(state_->mutex);
    auto& items = state_->items;
    // Items are compared by identity: two items with the same id and text may both be in the menu,
    // but one item cannot be in it twice.
    if (std::any_of(items.begin(), items.end(), [&](const MenuItem& i) { return i.same(item); })) {
      return std::unexpected(base::Error("the item is already in the menu"));
    }
    // A position equal to the size is allowed and appends: with three items, 0 to 3 are accepted
    // and 4 is refused. Both refusals come before any change, so the revision stays as it was.
    if (position > items.size()) return std::unexpected(base::Error("the position is past the end of the menu"));
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(position), item);
    {
      std::lock_guard item_lock(item.state_->mutex);
      item.state_->changed = state_->item;
    }
    revision = ++state_->revision;
    layout = state_->layout;
  }
  if (layout) layout(revision);
  return {};
}

std::expected<void, base::Error> Menu::remove(const MenuItem& item) {
  std::function<void(std::uint32_t)> layout;
  std::uint32_t revision;
  {
    std::lock_guard lock(state_->mutex);
    auto& items = state_->items;
    auto it = std::find_if(items.begin(), items.end(), [&](const MenuItem& i) { return i.same(item); });
    if (it == items.end()) return std::unexpected(base::Error("the item is not in the menu"));
    items.erase(it);
    {
      std::lock_guard item_lock(item.state_->mutex);
      // From here on the item's setters still change it but call nothing.
      item.state_->changed = nullptr;
    }
    revision = ++state_->revision;
    layout = state_->layout;
  }
  if (layout) layout(revision);
  return {};
}

std::vector<MenuItem> Menu::items() const {
  std::lock_guard lock(state_->mutex);
  return state_->items;
}

std::uint32_t Menu::revision() const {
  std::lock_guard lock(state_->mutex);
  return state_->revision;
}

void Menu::on_change(std::function<void(std::uint32_t)> layout, std::function<void(std::int32_t)> item) {
  std::lock_guard lock(state_->mutex);
  state_->layout = std::move(layout);
  state_->item = std::move(item);
  // Items already in the menu get the new callback too; null functions detach the publishing side
  // from the menu and its items.
  for (auto& i : state_->items) {
    std::lock_guard item_lock(i.state_->mutex);
    i.state_->changed = state_->item;
  }
}

}  // namespace dbus_layer::tray
