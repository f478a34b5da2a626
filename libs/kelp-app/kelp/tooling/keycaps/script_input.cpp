#include "kelp/tooling/keycaps/script_input.h"

#include <variant>

#include "kelp/shortcuts/keys/key_table.h"
#include "kelp/tooling/script/key_event.h"

namespace kelp::tooling::keycaps {
namespace {

namespace kind = script::kind;

std::uint8_t chord_modifiers(const script::Modifiers& m) {
  namespace M = shortcuts::keys::Modifiers;
  std::uint8_t out = 0;
  if (m.control || m.primary) out |= M::Ctrl;
  if (m.alt) out |= M::Alt;
  if (m.shift) out |= M::Shift;
  if (m.logo) out |= M::Super;
  return out;
}

// A physical key is captioned as the chord it makes with the held
// modifiers, on its press only; a code outside the key table gives none.
void raw_key(OverlayState& state, const kind::RawKey& k, double time) {
  if (!k.transition || !k.transition->pressed) return;
  if (!shortcuts::keys::key_name(k.transition->key)) return;
  record_chord(state, {.key = k.transition->key, .modifiers = chord_modifiers(k.modifiers)}, time);
}

}  // namespace

void record_script_event(OverlayState& state, const script::ScriptEvent& event, el::Point at) {
  const double t = event.time;
  if (const auto* raw = std::get_if<kind::RawKey>(&event.kind)) return raw_key(state, *raw, t);
  if (const auto* chord = std::get_if<kind::GlobalShortcut>(&event.kind)) return record_chord(state, chord->chord, t);
  if (std::holds_alternative<kind::PrimaryPress>(event.kind)) return add_ripple(state, at, t);
  if (const auto* key = std::get_if<kind::Key>(&event.kind))
    return record_key(state, script::key_event(key->key, key->modifiers), t);
  // A coded key's release is not a key stroke of its own.
  if (const auto* coded = std::get_if<kind::CodedKey>(&event.kind); coded && coded->transition.pressed)
    record_key(state, script::key_event(coded->key, coded->modifiers), t);
}

}  // namespace kelp::tooling::keycaps
