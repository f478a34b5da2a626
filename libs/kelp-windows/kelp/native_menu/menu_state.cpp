/*
 * Holds the rules a menu bar must meet and the lookup that turns a name into an item. Validation
 * stops at the first fault, while the lookup also refuses items that cannot be chosen at present.
 * Neither takes the lock: a caller working on the shared state holds it already.
 */
#include "kelp/native_menu/menu_state.h"

#include <optional>
#include <set>
#include <string>

#include "base/fatal.h"
#include "base/white_space.h"

namespace kelp::native_menu {
namespace {

std::unexpected<base::Error> menu_error(MenuErrorKind kind, std::string detail = {}) {
  return std::unexpected(base::Error::of(NativeMenuError{.kind = kind, .detail = std::move(detail)}));
}

bool blank_menu_text(std::string_view text) { return base::trim_white_space(text).empty(); }

// The first item after `from` that is no separator and carries `title`.
bool later_title(std::span<const MenuItem> items, std::size_t from, std::string_view title) {
  // The caller passes the first match, so a single later one proves the title ambiguous.
  for (std::size_t i = from + 1; i < items.size(); ++i) {
    if (!items[i].separator && items[i].title == title) return true;
  }
  return false;
}

}  // namespace

std::expected<void, base::Error> MenuState::validate(std::span<const MenuItem> items) {
  std::set<std::string, std::less<>> ids;
  for (const MenuItem& item : items) {
    // Checked before separators are skipped, because a separator also belongs to a menu and needs
    // a usable title for it.
    if (const auto* titled = std::get_if<TitledMenu>(&item.menu); titled && blank_menu_text(titled->title)) {
      return menu_error(MenuErrorKind::Invalid, "empty menu title");
    }
    if (item.separator) continue;
    if (blank_menu_text(item.id) || blank_menu_text(item.title)) return menu_error(MenuErrorKind::Invalid, "empty id or title");
    if (!ids.insert(item.id).second) return menu_error(MenuErrorKind::Invalid, "duplicate id " + item.id);
  }
  return {};
}

// Searches all ids before looking at any title, so an item with the id "Export" wins over an
// earlier one titled "Export". Ambiguity is tested before the enabled flag, so a disabled item
// still makes a shared title ambiguous.
std::expected<std::size_t, base::Error> MenuState::find_item(std::string_view name) const {
  if (!active) return menu_error(MenuErrorKind::AppNotRunning);
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < items.size() && !found; ++i) {
    if (!items[i].separator && items[i].id == name) found = i;
  }
  if (!found) {
    for (std::size_t i = 0; i < items.size() && !found; ++i) {
      if (!items[i].separator && items[i].title == name) found = i;
    }
    if (!found) return menu_error(MenuErrorKind::UnknownItem, std::string(name));
    if (later_title(items, *found, name)) {
      return menu_error(MenuErrorKind::AmbiguousTitle, std::string(name));
    }
  }
  if (!items[*found].enabled) {
    return menu_error(MenuErrorKind::Disabled, std::string(name));
  }
  return *found;
}

void stop_if_poisoned(const MenuGuard& guard) {
  if (guard.poisoned()) base::fatal("called `Result::unwrap()` on an `Err` value");
}

}  // namespace kelp::native_menu
