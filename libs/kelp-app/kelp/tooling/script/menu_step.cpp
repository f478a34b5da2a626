/*
 * Picks a menu item by name in the shared bar and turns a refusal into a script message. A null
 * menu is answered with the AppNotRunning text before activate is reached, so both failures read
 * alike.
 */
#include "kelp/tooling/script/menu_step.h"

#include <optional>

#include "kelp/native_menu/native_menu.h"

namespace kelp::tooling::script {

std::expected<void, std::string> activate_menu_item(const std::shared_ptr<native_menu::MenuShared>& menu,
                                                    const std::string& name) {
  if (!menu)
    return std::unexpected("script menu: " +
                           native_menu::NativeMenuError{.kind = native_menu::MenuErrorKind::AppNotRunning}.message());
  if (auto picked = native_menu::NativeMenu::activate(menu, name, std::nullopt); !picked)
    return std::unexpected("script menu: " + picked.error().message());
  return {};
}

}  // namespace kelp::tooling::script
