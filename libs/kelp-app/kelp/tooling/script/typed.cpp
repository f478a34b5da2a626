// The typed forms of a script element: pointer clicks and drags, scrolls,
// gestures, keys, typing, marks and the answers to menus and dialogs.

#include <algorithm>
#include <string>

#include "base/utf8.h"
#include "kelp/tooling/key_from_name.h"
#include "kelp/tooling/key_names.h"
#include "kelp/tooling/script/expand.h"
#include "kelp/tooling/script/members.h"
#include "kelp/tooling/script/paste.h"

namespace kelp::tooling::script {
namespace {

// The same value as the shorthand forms pass to parse_key, so one chord text reads alike in both.
constexpr std::uint8_t kChordPrimaryIsControl = 2;

// "key" wins over coordinates, and a point needs both of them: "x" without "y" gives NoTarget, not
// an error. Because "key" means a target here, key events take their key from "name".
Target target_of(const json::Value& element) {
  if (const std::string* key = text(element, "key")) return KeyTarget{.key = *key};
  const std::optional<double> x = number(element, "x"), y = number(element, "y");
  if (x && y) return PointTarget{.x = static_cast<float>(*x), .y = static_cast<float>(*y)};
  return NoTarget{};
}

bool has_target(const Target& t) { return !std::holds_alternative<NoTarget>(t); }

void expand_click(const json::Value& element, double time, const Target& target, const ButtonKinds& button,
                  Records& out) {
  // The move comes before the press at the same time, so the pointer is at the target when the
  // button goes down.
  push(out, time, target, kind::PointerMove{});
  push(out, time, target, button.press);
  // The release names no place of its own. With the default hold, a click at time 1 is released at
  // 1.08.
  push(out, time + number_or(element, "hold", 0.08), NoTarget{}, button.release);
}

// Double and triple clicks: the period is the gap, or the hold and 10 ms
// when that is longer.
void expand_clicks(const json::Value& element, double time, const Target& target, int clicks, Records& out) {
  const double hold = number_or(element, "hold", 0.06);
  // Keeps each release ahead of the next press. By default the presses fall at 0 and 0.15 and the
  // releases at 0.06 and 0.21. A hold of 0.2 outlasts the gap, so the period becomes 0.21: presses
  // at 0 and 0.21, releases at 0.2 and 0.41.
  const double period = std::max(number_or(element, "gap", 0.15), hold + 0.01);
  for (int i = 0; i < clicks; ++i) {
    const double at = time + i * period;
    push(out, at, target, kind::PointerMove{});
    push(out, at, target, kind::PrimaryPress{});
    push(out, at + hold, NoTarget{}, kind::PrimaryRelease{});
  }
}

// The logical key of "name": one ASCII character with "cmd" is a command
// chord's letter; anything else by its key name.
std::expected<el::Key, std::string> logical_key(const json::Value& element, const std::string& name) {
  // The size counts bytes, so a single non-ASCII character is longer than 1 and goes to the name
  // lookup. The cast matters where char is signed: a byte of 0x80 or more would be negative and
  // pass the comparison.
  if (name.size() == 1 && static_cast<unsigned char>(name[0]) < 0x80 && flag_or(element, "cmd", false)) {
    // Only A to Z are lowered, so "S" and "s" give the same command key, while digits and
    // punctuation stay as written.
    const char c = name[0] >= 'A' && name[0] <= 'Z' ? static_cast<char>(name[0] - 'A' + 'a') : name[0];
    return el::Key{el::CommandKey{.ch = static_cast<char32_t>(c)}};
  }
  if (std::optional<el::Key> key = key_names::key_from_name(name)) return std::move(*key);
  return std::unexpected("unknown key " + name);
}

// Without "code" this makes one logical record. With it, the record also carries a physical key
// transition. The checks of "name" and "code" come before the push on their path, so an error adds
// nothing.
Expanded expand_key(const json::Value& element, double time, bool press, Records& out) {
  const std::string* written = text(element, "name");
  // A missing "name" is looked up as an empty name instead of being refused here.
  const std::string name = written ? *written : "";
  auto key = logical_key(element, name);
  if (!key) return std::unexpected(key.error());
  const Modifiers held = modifiers(element);
  const bool repeat = flag_or(element, "repeat", false);
  const std::string* code = text(element, "code");
  if (code == nullptr) {
    if (press) {
      push(out, time, NoTarget{}, kind::Key{.key = std::move(*key), .modifiers = held, .repeat = repeat});
    } else {
      push(out, time, NoTarget{}, kind::KeyRelease{.key = std::move(*key), .modifiers = held});
    }
    return {};
  }
  // Only the key of this chord is used. The modifiers come from the element's own members, so any
  // written inside "code" don't reach the records.
  auto chord = key_names::parse_key(*code, kChordPrimaryIsControl);
  if (!chord) return std::unexpected(chord.error().message());
  // A release never repeats: "key-up" with "repeat": true still gets false.
  const KeyTransition transition{.pressed = press, .repeat = press && repeat, .key = chord->key};
  push(out, time, NoTarget{},
       kind::CodedKey{.key = std::move(*key),
                      .modifiers = held,
                      .transition = transition,
                      .base = base_char(element, name, held)});
  // A coded "key" brings its own physical release at the same time, so it makes two records. A
  // coded "key-up" makes only the one above.
  if (press)
    push(out, time, NoTarget{},
         kind::RawKey{.modifiers = held, .transition = KeyTransition{.pressed = false, .key = chord->key}});
  return {};
}

// One text key per character, "every" seconds apart.
void expand_typing(const json::Value& element, double time, Records& out) {
  const std::string* written = text(element, "text");
  // A missing "text" types nothing and is no error.
  const std::string typed = written ? base::lossy_utf8(*written) : "";
  const double every = number_or(element, "every", 0.035);
  // A view into `typed`, which must stay alive and unchanged while the loop runs.
  std::string_view rest = typed;
  for (int i = 0; !rest.empty(); ++i) {
    const std::optional<base::Utf8Char> c = base::decode_utf8_char(rest);
    // If no character can be decoded, one byte is taken, so the loop still advances and ends.
    const std::size_t size = c ? c->size : 1;
    // Each time is counted from the start, not from the previous key: "abc" at time 1 falls at 1,
    // 1.035 and 1.07. The text is copied into its record, since `typed` ends with this call.
    push(out, time + i * every, NoTarget{},
         kind::Key{.key = el::TextKey{.text = std::string(rest.substr(0, size))}});
    rest.remove_prefix(size);
  }
}

Expanded expand_gesture(const json::Value& element, const std::string& type, double time, const Target& target,
                        Records& out) {
  // The phase is checked first, so a bad one leaves not even the pointer move behind.
  const auto phase = gesture_phase(element);
  if (!phase) return std::unexpected(phase.error());
  // Brings the pointer to the place before the gesture. Without a target there is nowhere to move
  // to, and the gesture goes out alone.
  if (has_target(target)) push(out, time, target, kind::PointerMove{});
  if (type == "wheel") {
    push(out, time, target,
         kind::Wheel{.dx = float_or(element, "dx", 0),
                     .dy = float_or(element, "dy", 0),
                     .phase = *phase,
                     .modifiers = modifiers(element),
                     .precise = flag_or(element, "precise", true)});
  } else if (type == "magnify") {
    push(out, time, target, kind::Magnify{.delta = float_or(element, "delta", 0), .phase = *phase});
  } else {
    // Whatever is neither "wheel" nor "magnify" lands here, so the caller must pass no other type
    // than "rotate". A new gesture needs its own branch.
    push(out, time, target, kind::Rotate{.degrees = float_or(element, "degrees", 0), .phase = *phase});
  }
  return {};
}

// The records of types that take no button and no pointer sequence; false
// when the type is none of them.
std::expected<bool, std::string> expand_answer(const json::Value& element, const std::string& type, double time,
                                               const Target& target, Records& out) {
  if (type == "mark") {
    const std::string* name = text(element, "name");
    // An empty name is refused like a missing one, whereas "menu-pick" below accepts an empty
    // "id".
    if (name == nullptr || name->empty()) return std::unexpected("a mark needs a \"name\"");
    push(out, time, target, kind::Mark{.name = *name});
  } else if (type == "menu-pick") {
    const std::string* id = text(element, "id");
    if (id == nullptr) return std::unexpected("menu-pick needs an \"id\"");
    push(out, time, NoTarget{}, kind::PopupMenuAnswer{.id = *id});
  } else if (type == "menu-cancel") {
    // An answer with no id set is the cancel. The file dialog's cancel works the same way with its
    // path.
    push(out, time, NoTarget{}, kind::PopupMenuAnswer{});
  } else if (type == "file-dialog") {
    const std::string* path = text(element, "path");
    if (path == nullptr) return std::unexpected("file-dialog needs a \"path\" (file-dialog-cancel cancels)");
    push(out, time, NoTarget{}, kind::FileDialogAnswer{.path = *path});
  } else if (type == "file-dialog-cancel") {
    push(out, time, NoTarget{}, kind::FileDialogAnswer{});
  } else if (type == "paste") {
    // The element itself is the payload here, while the "paste" shorthand holds it in a member.
    auto payload = parse_paste(element);
    if (!payload) return std::unexpected(payload.error());
    push(out, time, NoTarget{}, kind::Paste{.payload = std::move(*payload)});
  } else if (type == "shortcut") {
    const std::string* chord_text = text(element, "chord");
    if (chord_text == nullptr) return std::unexpected("a \"shortcut\" event needs a \"chord\", like \"cmd+space\"");
    auto chord = key_names::parse_key(*chord_text, kChordPrimaryIsControl);
    if (!chord) return std::unexpected(chord.error().message());
    push(out, time, NoTarget{}, kind::GlobalShortcut{.chord = *chord});
  } else {
    // Nothing has been pushed at this point, so expand_typed can go on to its own types.
    return false;
  }
  return true;
}

}  // namespace

// Returns press and release as a pair, so a click or drag can't let go of another button than it
// pressed. A missing "button" means the primary one.
std::expected<ButtonKinds, std::string> button_kinds(const json::Value& element) {
  const std::string* written = text(element, "button");
  const std::string button = written ? *written : "primary";
  if (button == "primary") return ButtonKinds{kind::PrimaryPress{}, kind::PrimaryRelease{}};
  if (button == "secondary") return ButtonKinds{kind::SecondaryPress{}, kind::SecondaryRelease{}};
  // 0 marks an unknown name, which works because the three named buttons take 2, 3 and 4.
  const std::uint8_t number = button == "middle" ? 2 : button == "back" ? 3 : button == "forward" ? 4 : 0;
  if (number == 0) return std::unexpected("unknown button " + button);
  return ButtonKinds{kind::OtherPress{.button = number}, kind::OtherRelease{.button = number}};
}

// Tries the answers first, then the types that ignore "button", then those that need it. A missing
// "type" is a tap, so {"x": 10, "y": 20} makes a move, a press and, 0.08 later, a release.
Expanded expand_typed(const json::Value& element, double time, Records& out) {
  const Target target = target_of(element);
  const std::string* written = text(element, "type");
  const std::string type = written ? *written : "tap";
  const auto answered = expand_answer(element, type, time, target, out);
  if (!answered) return std::unexpected(answered.error());
  // True means the records are already out. Going on would end in the unknown type error.
  if (*answered) return {};
  if (type == "key" || type == "key-up") return expand_key(element, time, type == "key", out);
  // expand_typing returns nothing and can't fail, so the comma supplies the success value.
  if (type == "type") return expand_typing(element, time, out), Expanded{};
  if (type == "resize") return parse_resize(element, time, out);
  if (type == "scroll") return parse_scroll(element, time, target, out);
  if (type == "wheel" || type == "magnify" || type == "rotate") return expand_gesture(element, type, time, target, out);
  if (type == "smart-magnify") {
    if (has_target(target)) push(out, time, target, kind::PointerMove{});
    push(out, time, target, kind::SmartMagnify{});
    return {};
  }
  if (type == "fling") {
    push(out, time, target, kind::Fling{.vx = float_or(element, "vx", 0), .vy = float_or(element, "v", 0)});
    return {};
  }
  if (type == "double-tap" || type == "double-click" || type == "triple-click") {
    // These clicks use the primary button whatever "button" says.
    expand_clicks(element, time, target, type == "triple-click" ? 3 : 2, out);
    return {};
  }
  if (type == "secondary-down") return push(out, time, target, kind::SecondaryPress{}), Expanded{};
  if (type == "secondary-up") return push(out, time, target, kind::SecondaryRelease{}), Expanded{};
  if (type == "secondary-click") {
    push(out, time, target, kind::SecondaryPress{});
    push(out, time + number_or(element, "hold", 0.08), target, kind::SecondaryRelease{});
    return {};
  }
  // Stands before the button check, so a misspelt type is reported as such and not as a bad
  // button. A new pointer type must be added here as well as below.
  if (type != "move" && type != "down" && type != "up" && type != "tap" && type != "click" && type != "drag")
    return std::unexpected("unknown event type " + type);
  // Read for all the remaining types, so an unknown button fails even a "move", which presses
  // nothing.
  const auto button = button_kinds(element);
  if (!button) return std::unexpected(button.error());
  if (type == "move") {
    push(out, time, target, kind::PointerMove{});
  } else if (type == "down") {
    push(out, time, target, kind::PointerMove{});
    push(out, time, target, button->press);
  } else if (type == "up") {
    push(out, time, target, button->release);
  } else if (type == "drag") {
    return expand_drag(element, time, target, *button, out);
  } else {
    // Only "tap" and "click" are left here, and they mean the same.
    expand_click(element, time, target, *button, out);
  }
  return {};
}

}  // namespace kelp::tooling::script
