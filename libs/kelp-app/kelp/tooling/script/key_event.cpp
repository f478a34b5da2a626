/*
 * Packs a key and its held modifiers into one event, primary becoming cmd and control becoming
 * ctrl.
 */
#include "kelp/tooling/script/key_event.h"

#include <utility>

namespace kelp::tooling::script {

el::KeyEvent key_event(el::Key key, const Modifiers& m) {
  return {.key = std::move(key), .shift = m.shift, .cmd = m.primary, .alt = m.alt, .ctrl = m.control, .logo = m.logo};
}

}  // namespace kelp::tooling::script
