/*
 * Returns the trigger of a menu and, while the menu is open, appends what floats above the view to
 * the caller's layers. The trigger is built first, then come the backdrop, an optional point
 * anchor, the panel placed against its anchor, and the submenu panels. Trigger and panel are tied
 * together only by keys derived from `menu.key`, so two menus on one view need different keys.
 */
#include "kelp_kit/menus/menu_button.h"

#include <string>
#include <utility>

namespace kelp_kit {
namespace {

El menu_button_trigger(Menu& menu, const std::string& trigger_key) {
  std::optional<El> content = std::move(menu.trigger);
  // A moved-from optional still counts as engaged, so it is cleared explicitly.
  menu.trigger.reset();
  // With a point or the flag set, the expanded state the caller gave the content is left as it is.
  const bool keeps = menu.point.has_value() || menu.trigger_keeps_expanded;
  if (content && !keeps) content = std::move(*content).expanded(menu.open);
  return El::group()
      .key(trigger_key)
      .direction(kelp::el::FlexDirection::Row)
      .child_opt(std::move(content));
}

struct MenuAnchor {
  std::string key;
  Placement placement;
  float gap;
};

// Below the point with start edges aligned, or the record's placement at the trigger.
MenuAnchor menu_button_anchor(const Menu& menu, const std::string& trigger_key, Layers& layers) {
  if (!menu.point) return {.key = trigger_key, .placement = menu.placement, .gap = menu.gap};
  const std::string key = menu.key + "-point";
  // An element without size, placed at the point, lets the same anchoring code serve both cases.
  // It has to enter the layers ahead of the panel that names it.
  layers.push_back(El::group().key(key).absolute(menu.point->x, menu.point->y, std::nullopt, std::nullopt).size(0, 0));
  return {.key = key, .placement = Placement::BelowStart, .gap = 0};
}

}  // namespace

El MenuButton::view(Menu menu, const KitTheme& theme, Layers& layers) {
  const std::string trigger_key = menu.key + "-trigger";
  El trigger = menu_button_trigger(menu, trigger_key);
  if (!menu.open) return trigger;
  std::optional<MenuLayer> layer = std::move(menu.layer);
  menu.layer.reset();
  if (layer) layers.push_back(std::move(layer->element));
  MenuAnchor anchor = menu_button_anchor(menu, trigger_key, layers);
  // Collected apart, because `Menu::view` fills this list before the panel itself exists as a
  // layer; the submenus then follow their parent.
  Layers submenus;
  El panel = Menu::view(std::move(menu), theme, submenus).interaction_key(trigger_key);
  // Only the element was moved out of the layer above, so its modifier is still usable here. It
  // changes the panel, not the backdrop.
  if (layer && layer->modifier) panel = layer->modifier(std::move(panel));
  layers.push_back(anchor_popover(std::move(panel), theme, std::move(anchor.key), anchor.placement, anchor.gap));
  for (El& submenu : submenus) layers.push_back(std::move(submenu));
  return trigger;
}

}  // namespace kelp_kit
