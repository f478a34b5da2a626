#pragma once
// A scripted menu step: the item picked as a menu service would pick it, in
// the bar a tooling run serves in-process.

#include <expected>
#include <memory>
#include <string>

#include "kelp/native_menu/menu_state.h"

namespace kelp::tooling::script {

// "script menu: " and the bar's reason when it refuses; a run that serves no
// bar has no running menu to pick from.
std::expected<void, std::string> activate_menu_item(const std::shared_ptr<native_menu::MenuShared>& menu,
                                                    const std::string& name);

}  // namespace kelp::tooling::script
