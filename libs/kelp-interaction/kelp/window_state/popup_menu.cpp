/*
 * Walks a menu's items depth first to check ids, look one up and write JSON, and fills in the
 * record of a menu as it opens. A submenu holds another PopupMenu, so validate, find and to_json
 * recurse into it, the last by way of item_json. OpenPopup::make reads the top level only and does
 * no validation itself, so a caller has to validate first.
 */
#include "kelp/window_state/popup_menu.h"

#include "base/quoted.h"
#include "json/writer.h"

namespace kelp::window_state {

namespace {

// Inherits the call operators of several lambdas, so std::visit picks one by the alternative held;
// an alternative no lambda accepts fails to compile.
template <class... F>
struct Visit : F... {
  using F::operator()...;
};
// Spelled out for compilers that deduce no aggregate's arguments (clang 16).
template <class... F>
Visit(F...) -> Visit<F...>;

void item_json(std::string& out, const PopupItem& item) {
  std::visit(Visit{[&](const MenuItem& i) {
                     json::JsonObject o(out);
                     o.field_str("id", i.id);
                     o.field_str("title", i.title);
                     o.field_bool("enabled", i.enabled);
                     o.field_bool("checked", i.checked);
                     if (i.key_equivalent) o.field_str("keyEquivalent", *i.key_equivalent);
                     if (i.symbol) o.field_str("symbol", *i.symbol);
                     o.end();
                   },
                   [&](const Separator&) {
                     json::JsonObject o(out);
                     o.field_bool("separator", true);
                     o.end();
                   },
                   [&](const Submenu& s) {
                     out += "{\"submenu\":";
                     json::write_string(out, s.title);
                     out += ",\"menu\":";
                     // A submenu without a menu is written as an empty one, so the "menu" value is
                     // an object either way.
                     out += s.menu ? s.menu->to_json() : PopupMenu{}.to_json();
                     out += '}';
                   }},
             item);
}

}  // namespace

PopupMenu PopupMenu::push(PopupItem item) && {
  items.push_back(std::move(item));
  return std::move(*this);
}

// Ids stay in `seen` after the walk, also after a failure, so a fresh check needs an empty set.
// The first bad item in depth-first order ends the walk.
std::expected<void, base::Error> PopupMenu::validate(std::set<std::string, std::less<>>& seen) const {
  for (const PopupItem& item : items) {
    if (const auto* i = std::get_if<MenuItem>(&item)) {
      if (i->id.empty()) return std::unexpected(base::Error("an item has an empty id"));
      if (!seen.insert(i->id).second) return std::unexpected(base::Error("duplicate item id " + base::quoted(i->id)));
    } else if (const auto* s = std::get_if<Submenu>(&item); s && s->menu) {
      if (auto ok = s->menu->validate(seen); !ok) return ok;
    }
  }
  return {};
}

const MenuItem* PopupMenu::find(std::string_view id) const {
  for (const PopupItem& item : items) {
    if (const auto* i = std::get_if<MenuItem>(&item); i && i->id == id) return i;
    if (const auto* s = std::get_if<Submenu>(&item); s && s->menu) {
      if (const MenuItem* found = s->menu->find(id)) return found;
    }
  }
  return nullptr;
}

std::string PopupMenu::to_json() const {
  std::string out = "{\"items\":[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    item_json(out, items[i]);
  }
  out += ']';
  if (selected) {
    out += ",\"selected\":";
    json::write_string(out, *selected);
  }
  return out + "}";
}

OpenPopup OpenPopup::make(PopupMenu menu, bool anchored, AnchorRect anchor) {
  std::optional<std::string> highlighted;
  if (menu.selected) {
    // The id is copied out before `menu` is moved below. A choice that sits inside a submenu is
    // not found here and highlights nothing.
    for (const PopupItem& item : menu.items) {
      if (const auto* i = std::get_if<MenuItem>(&item); i && i->id == *menu.selected) highlighted = i->id;
    }
  }
  // With an anchor at y 10 and height 20 the menu opens at 30, but stays at 10 when an item is
  // highlighted or the anchor is a point.
  const bool below = anchored && !highlighted;
  return {.menu = std::move(menu),
          .highlighted = std::move(highlighted),
          .x = anchor[0],
          .y = below ? anchor[1] + anchor[3] : anchor[1],
          .anchored = anchored,
          .min_width = anchored ? anchor[2] : 0.0f,
          .anchor = anchor};
}

}  // namespace kelp::window_state
