/*
 * Compares key events field by field, logical key first and then the key word, so that events in
 * OverlayInputEvent can be compared with ==.
 */
#include "kelp/windows/overlay/input_events.h"

namespace kelp::windows::overlay {
namespace {

bool same_key(const el::KeyEvent& a, const el::KeyEvent& b) {
  return a.key == b.key && a.shift == b.shift && a.cmd == b.cmd && a.alt == b.alt && a.ctrl == b.ctrl &&
         a.logo == b.logo;
}

bool same_word(const input::KeyInput& a, const input::KeyInput& b) {
  // Must come first: with equal indexes the std::get calls below cannot throw on b.
  if (a.index() != b.index()) return false;
  if (const auto* k = std::get_if<input::KeyWord>(&a)) {
    const auto& o = std::get<input::KeyWord>(b);
    return k->modifiers == o.modifiers && k->pressed == o.pressed && k->repeat == o.repeat && k->code == o.code;
  }
  if (const auto* m = std::get_if<input::ModifiersWord>(&a)) {
    return m->modifiers == std::get<input::ModifiersWord>(b).modifiers;
  }
  // Here the indexes alone matched, so an alternative that carries other data needs its own branch
  // above.
  return true;
}

}  // namespace

bool operator==(const KeyDown& a, const KeyDown& b) { return same_key(a.key, b.key); }
bool operator==(const KeyUp& a, const KeyUp& b) { return same_key(a.key, b.key); }
bool operator==(const KeyboardInput& a, const KeyboardInput& b) {
  if (a.key.has_value() != b.key.has_value() || (a.key && !same_key(*a.key, *b.key))) return false;
  return same_word(a.word, b.word);
}

}  // namespace kelp::windows::overlay
