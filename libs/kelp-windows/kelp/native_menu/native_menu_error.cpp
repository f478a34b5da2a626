/*
 * Turns each kind of menu error into the text shown to the user, adding the detail for the kinds
 * that carry one.
 */
#include "kelp/native_menu/native_menu_error.h"

namespace kelp::native_menu {

std::string NativeMenuError::message() const {
  switch (kind) {
    case MenuErrorKind::Unsupported: return "native menus are unsupported on this platform";
    case MenuErrorKind::AppNotRunning: return "the menu's app is not running";
    case MenuErrorKind::OwnedElsewhere: return "another Kelp app owns the native menu";
    case MenuErrorKind::Invalid: return "invalid menu: " + detail;
    case MenuErrorKind::UnknownItem: return "unknown menu item: " + detail;
    case MenuErrorKind::AmbiguousTitle: return "ambiguous menu title: " + detail + "; use its id";
    case MenuErrorKind::Disabled: return "menu item is disabled: " + detail;
    case MenuErrorKind::Platform: return "native menu: " + detail;
  }
  // Reached only by a value outside the enumerators. The switch has no default, so compilers can
  // warn when a new kind is left out.
  return "native menu: " + detail;
}

}  // namespace kelp::native_menu
