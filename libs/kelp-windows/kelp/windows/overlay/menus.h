#pragma once
// An overlay's pop-up menus, drawn by the overlay itself. The desktop gives a
// surface above other applications no menu of its own, so the host offers each
// opened menu here: it shows over the overlay's view, on the overlay's own
// surface, at the place it asked for, until one of its items is pressed or a
// press lands anywhere else on the overlay. The answer goes into the menu's
// answer cell, and the host's pop-up slot applies it after that frame.

#include <functional>

#include "kelp/popup/host.h"
#include "kelp_kit/theme/kit_theme.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::windows::overlay {

// The look of an overlay's menus for the runtime's appearance (dark or light).
using MenuTheme = std::function<const kelp_kit::KitTheme&(bool dark)>;

// From now on the view of `rt` carries the menu the returned service shows;
// `theme` gives it its look (empty: the kit's own). The service shows every
// menu it is offered; `rt` outlives it.
popup::PopupService show_menus(runtime::Runtime& rt, MenuTheme theme);

}  // namespace kelp::windows::overlay
