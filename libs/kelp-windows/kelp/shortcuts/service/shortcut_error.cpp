/*
 * Gives each error kind its display text; `text` is added only for InvalidAccelerator and Backend,
 * so a Backend error with "x" reads "shortcut backend: x".
 */
#include "kelp/shortcuts/service/shortcut_error.h"

namespace kelp::shortcuts {

std::string ShortcutError::message() const {
  switch (kind) {
    case Kind::AlreadyRegistered: return "shortcut is already registered";
    case Kind::Unsupported: return "global shortcuts are unsupported in this desktop session";
    case Kind::InvalidAccelerator: return "invalid accelerator: " + text;
    case Kind::AppNotRunning: return "the shortcut's app is not running";
    case Kind::UnknownRegistration: return "unknown shortcut registration";
    case Kind::Declined: return "shortcut permission was declined";
    case Kind::Backend: return "shortcut backend: " + text;
  }
  // Reached only when `kind` holds a value outside the enumerators.
  return "shortcut backend: " + text;
}

}  // namespace kelp::shortcuts
