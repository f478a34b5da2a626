#include "kelp/windows/overlay/menus.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/runtime/runtime.h"
#include "kelp_kit/menus/menu_button.h"

namespace kelp::windows::overlay {
namespace {

// The menu on show and the cell its answer goes to.
struct ShownMenu {
  std::optional<window_state::OpenPopup> open;
  std::shared_ptr<popup::PopupAnswer> answer;
};

// Still waiting for its answer: neither answered here nor taken back by the host.
bool on_show(const ShownMenu& shown) {
  return shown.open && shown.answer && std::holds_alternative<popup::Waiting>(shown.answer->answer);
}

// Answers the menu once; the commit it asks for draws the overlay without it.
void answer_menu(popup::PopupAnswer& cell, decltype(popup::PopupAnswer::answer) answer, el::Tx& tx) {
  if (!std::holds_alternative<popup::Waiting>(cell.answer)) return;
  cell.answer = std::move(answer);
  tx.commit = true;
}

kelp_kit::MenuItem kit_item(const window_state::MenuItem& item, const window_state::OpenPopup& open,
                            const std::shared_ptr<popup::PopupAnswer>& cell) {
  kelp_kit::MenuItem out{.label = item.title, .shortcut = item.key_equivalent};
  if (item.checked) out.checked = true;
  if (!item.enabled) {
    out.state = kelp_kit::ControlState::Disabled;
  } else if (open.highlighted == item.id) {
    out.state = kelp_kit::ControlState::Hover;
  }
  out.modifiers.push_back([cell, id = item.id](el::El el) {
    el.handlers_mut().on_press = el::TxHandler([cell, id](const el::HandlerStates&, el::Tx& tx) {
      answer_menu(*cell, popup::Picked{id}, tx);
    });
    return el;
  });
  return out;
}

// The menu's entries in order; a submenu's items follow its title as a heading.
void add_entries(std::vector<kelp_kit::MenuEntry>& entries, const window_state::PopupMenu& menu,
                 const window_state::OpenPopup& open, const std::shared_ptr<popup::PopupAnswer>& cell) {
  for (const window_state::PopupItem& entry : menu.items) {
    if (const auto* item = std::get_if<window_state::MenuItem>(&entry)) {
      entries.emplace_back(
          kelp_kit::menu_entry::Item{std::make_unique<kelp_kit::MenuItem>(kit_item(*item, open, cell))});
    } else if (const auto* sub = std::get_if<window_state::Submenu>(&entry)) {
      entries.emplace_back(kelp_kit::menu_entry::Section{sub->title});
      if (sub->menu) add_entries(entries, *sub->menu, open, cell);
    } else {
      entries.emplace_back(kelp_kit::menu_entry::Separator{});
    }
  }
}

// Under the panel, over the whole overlay: a press anywhere but on the menu
// closes it. It takes the pointer itself (a dismissable panel would mask what
// lies under it instead), so the overlay takes input all over while a menu shows.
kelp_kit::MenuLayer menu_backdrop(const std::shared_ptr<popup::PopupAnswer>& cell) {
  el::El backdrop = el::El().key("popup-menu-backdrop").role("none").absolute(0, 0, 0, 0);
  backdrop.handlers_mut().on_press =
      el::TxHandler([cell](const el::HandlerStates&, el::Tx& tx) { answer_menu(*cell, popup::Cancelled{}, tx); });
  backdrop.handlers_mut().on_secondary_press =
      el::PointsTxHandler([cell](const el::HandlerStates&, el::Point, el::Point, el::Tx& tx) {
        answer_menu(*cell, popup::Cancelled{}, tx);
      });
  return {.element = std::move(backdrop)};
}

// The view's root with the menu on show drawn above everything it holds.
el::El with_menu(el::El root, ShownMenu& shown, const kelp_kit::KitTheme& theme) {
  if (!on_show(shown)) {
    shown = {};
    return root;
  }
  const window_state::OpenPopup& open = *shown.open;
  // Framed: it floats over the overlay's own surfaces, which may be as dark as it is; its border sets it off.
  kelp_kit::Menu menu{.key = "popup-menu", .point = kelp_kit::MenuPoint{open.x, open.y}, .open = true, .framed = true};
  if (open.min_width > menu.min_width) menu.min_width = open.min_width;
  add_entries(menu.entries, open.menu, open, shown.answer);
  menu.layer = menu_backdrop(shown.answer);
  kelp_kit::Layers layers;
  static_cast<void>(kelp_kit::MenuButton::view(std::move(menu), theme, layers));
  for (el::El& layer : layers) root = std::move(root).child(std::move(layer));
  return root;
}

const kelp_kit::KitTheme& kit_theme(bool dark) {
  static const kelp_kit::KitTheme light = kelp_kit::KitTheme::base(false);
  static const kelp_kit::KitTheme night = kelp_kit::KitTheme::base(true);
  return dark ? night : light;
}

}  // namespace

popup::PopupService show_menus(runtime::Runtime& rt, MenuTheme theme) {
  auto shown = std::make_shared<ShownMenu>();
  if (!theme) theme = kit_theme;
  rt.root_view = [view = std::move(rt.root_view), shown, theme = std::move(theme), runtime = &rt](el::StateRef state) {
    return with_menu(view(state), *shown, theme(runtime->dark));
  };
  return [shown, runtime = &rt](const window_state::OpenPopup& open, std::shared_ptr<popup::PopupAnswer> answer) {
    *shown = {.open = open, .answer = std::move(answer)};
    runtime->needs_commit = true;
    return true;
  };
}

}  // namespace kelp::windows::overlay
