// Caption labels: the held modifiers as symbols, then the key's own symbol,
// so that a frame says what was pressed without words.

#include <array>
#include <string_view>
#include <utility>
#include <variant>

#include "base/utf8.h"
#include "kelp/shortcuts/keys/key_table.h"
#include "kelp/tooling/keycaps/captions.h"

namespace kelp::tooling::keycaps {
namespace {

// Stands in for a space wherever it is part of a chord, where a real space at the end of the label
// could not be seen.
constexpr std::string_view kBlank = "\u2423";  // OPEN BOX, a typed space

// The modifiers in the form the labels need, filled from a key event's flags or from a chord's
// bits so that both share `prefix_of`.
struct Held {
  bool control = false, alt = false, shift = false, super = false;
};

// The order is fixed, whatever order the keys went down in. Equal chords thus give equal labels,
// which `push` relies on when it counts repeats.
std::string prefix_of(Held h) {
  std::string out;
  if (h.control) out += "\u2303";  // ⌃
  if (h.alt) out += "\u2325";      // ⌥
  if (h.shift) out += "\u21e7";    // ⇧
  if (h.super) out += "\u2318";    // ⌘
  return out;
}

// `ctrl` and `cmd` both become control, and an event with both set still shows a single ⌃; ⌘ comes
// from `logo` alone.
Held held_of(const el::KeyEvent& e) {
  return {.control = e.ctrl || e.cmd, .alt = e.alt, .shift = e.shift, .super = e.logo};
}

std::string_view named_part(el::NamedKey key) {
  using el::NamedKey;
  switch (key) {
    case NamedKey::Enter: return "\u21a9";
    case NamedKey::Backspace: return "\u232b";
    case NamedKey::Delete: return "\u2326";
    case NamedKey::Left: return "\u2190";
    case NamedKey::Right: return "\u2192";
    case NamedKey::Up: return "\u2191";
    case NamedKey::Down: return "\u2193";
    case NamedKey::Home: return "\u2196";
    case NamedKey::End: return "\u2198";
    case NamedKey::PageUp: return "\u21de";
    case NamedKey::PageDown: return "\u21df";
    case NamedKey::Insert: return "Ins";
    case NamedKey::PrintScreen: return "PrtSc";
    case NamedKey::ScrollLock: return "ScrLk";
    case NamedKey::Pause: return "Pause";
    case NamedKey::Escape: return "\u238b";
    case NamedKey::Tab: return "\u21e5";
    case NamedKey::ContextMenu: return "\u2263";
  }
  // Reached only by a value that is none of the enumerators above; the label is then just the
  // modifiers.
  return "";
}

// A modifier key going down is itself held, whatever the event's flags say.
Held with_modifier(Held h, el::ModifierKey m) {
  using el::ModifierKey;
  switch (m) {
    case ModifierKey::ShiftLeft:
    case ModifierKey::ShiftRight: h.shift = true; break;
    case ModifierKey::ControlLeft:
    case ModifierKey::ControlRight: h.control = true; break;
    case ModifierKey::AltLeft:
    case ModifierKey::AltRight: h.alt = true; break;
    case ModifierKey::SuperLeft:
    case ModifierKey::SuperRight: h.super = true; break;
    // `Held` has no field for fn; `key_label_of` writes it out before it would get here.
    case ModifierKey::Fn: break;
  }
  return h;
}

std::string character_part(char32_t c) {
  if (c == U' ') return std::string(kBlank);
  std::string out;
  base::append_utf8(out, c);
  return out;
}

// Chord key names drawn as a symbol; the rest are shown as written.
constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kChordSymbols{{
    {"up", "\u2191"}, {"down", "\u2193"}, {"left", "\u2190"}, {"right", "\u2192"},
    {"home", "\u2196"}, {"end", "\u2198"}, {"pageup", "\u21de"}, {"pagedown", "\u21df"},
    {"tab", "\u21e5"}, {"enter", "\u21a9"}, {"escape", "\u238b"}, {"space", "\u2423"},
    {"delete", "\u2326"}, {"backspace", "\u232b"}, {"insert", "Ins"},
}};

// Names outside the table go to `punctuation_character`, which turns "bracketleft" into "[" and
// gives "f13" back unchanged.
std::string chord_key_part(std::string_view name) {
  for (const auto& [n, symbol] : kChordSymbols)
    if (n == name) return std::string(symbol);
  return shortcuts::keys::punctuation_character(name);
}

}  // namespace

// Visits the kind of key the event holds. Only the last branch can give text; every other label
// keeps `is_text` false, so `push` counts its repeats instead of joining them.
std::optional<Label> key_label_of(const el::KeyEvent& event) {
  const Held held = held_of(event);
  return std::visit(
      [&](const auto& k) -> std::optional<Label> {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, el::NamedKey>) {
          return Label{.text = prefix_of(held) + std::string(named_part(k))};
        } else if constexpr (std::is_same_v<K, el::CommandKey>) {
          // A command key shows control even when the event's flags do not have it: `k` with no
          // flags gives ⌃k.
          Held command = held;
          command.control = true;
          return Label{.text = prefix_of(command) + character_part(k.ch)};
        } else if constexpr (std::is_same_v<K, el::FunctionKey>) {
          return Label{.text = prefix_of(held) + "F" + std::to_string(k.number)};
        } else if constexpr (std::is_same_v<K, el::ModifierChange>) {
          // Without this, letting a modifier go would add a caption or raise the count of the one
          // its press made.
          if (!k.pressed) return std::nullopt;
          if (k.modifier == el::ModifierKey::Fn) return Label{.text = prefix_of(held) + "fn"};
          // The modifier is the whole label, with no key part. Setting a flag that is already set
          // changes nothing, so shift gives one ⇧ whether or not the event reports it as held.
          return Label{.text = prefix_of(with_modifier(held, k.modifier))};
        } else {
          // Shift alone still types text; any other modifier makes a chord.
          if (!held.control && !held.alt && !held.super) return Label{.text = k.text, .is_text = true};
          // Here the text is the key of a chord: "a" with control gives ⌃a, and a space with alt
          // gives ⌥␣.
          return Label{.text = prefix_of(held) + (k.text == " " ? std::string(kBlank) : k.text)};
        }
      },
      event.key);
}

// Tests each modifier bit on its own, so Ctrl | Shift with "bracketleft" gives ⌃⇧[. A key code
// without a name adds nothing, and the label is then the modifiers alone.
std::string chord_label_of(const shortcuts::keys::Shortcut& chord) {
  namespace M = shortcuts::keys::Modifiers;
  const Held held{.control = (chord.modifiers & M::Ctrl) != 0,
                  .alt = (chord.modifiers & M::Alt) != 0,
                  .shift = (chord.modifiers & M::Shift) != 0,
                  .super = (chord.modifiers & M::Super) != 0};
  const std::optional<std::string_view> name = shortcuts::keys::key_name(chord.key);
  return prefix_of(held) + (name ? chord_key_part(*name) : std::string());
}

}  // namespace kelp::tooling::keycaps
