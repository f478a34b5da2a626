// The shorthand forms of a script element, tried in a fixed order before its
// "type": the first that applies makes the element's records.

#include <string_view>

#include "kelp/tooling/key_names.h"
#include "kelp/tooling/script/expand.h"
#include "kelp/tooling/script/members.h"
#include "kelp/tooling/script/paste.h"

namespace kelp::tooling::script {
namespace {

// Scripts name "mod" for Control, as every caller in this system does.
constexpr std::uint8_t kPrimaryIsControl = 2;

// Reduces the parser's error to its message, so "physical" and "shortcut" can hand it up as the
// plain string that the expanders here return.
std::expected<shortcuts::keys::Shortcut, std::string> chord_of(std::string_view text) {
  auto chord = key_names::parse_key(text, kPrimaryIsControl);
  if (!chord) return std::unexpected(chord.error().message());
  return *chord;
}

// Parses the whole chord before the first push, so a chord that can't be read leaves `out` as it
// was. The press and the release share one time and keep their order only by the order of the
// pushes.
Expanded expand_physical(const json::Value& element, const std::string& text, double time, Records& out) {
  const auto chord = chord_of(text);
  if (!chord) return std::unexpected(chord.error());
  const Modifiers held = chord_modifiers(chord->modifiers);
  const bool repeat = flag_or(element, "repeat", false);
  push(out, time, NoTarget{},
       kind::RawKey{.modifiers = held, .transition = KeyTransition{.pressed = true, .repeat = repeat, .key = chord->key}});
  push(out, time, NoTarget{},
       kind::RawKey{.modifiers = held, .transition = KeyTransition{.pressed = false, .key = chord->key}});
  // The release above still carries the modifiers, so a last record with none held and no
  // transition lets them go. A chord with modifiers thus makes three records, a plain key two.
  if (held.any()) push(out, time, NoTarget{}, kind::RawKey{});
  return {};
}

// Modifier names joined by "+", exactly as written.
std::expected<Modifiers, std::string> held_modifiers(std::string_view text) {
  Modifiers held;
  // The loop has no end condition: it returns at the part with no "+" after it, or fails at an
  // unknown part. "shift+alt" reads "shift" with the plus at 5, starts again at 6 and ends with
  // "alt". An empty text or a trailing "+" gives an empty part, which is an unknown modifier.
  for (std::size_t start = 0;;) {
    const std::size_t plus = text.find('+', start);
    // With no further "+" the count is npos, which takes the rest of the text.
    const std::string_view part = text.substr(start, plus == std::string_view::npos ? plus : plus - start);
    if (part == "shift") {
      held.shift = true;
    } else if (part == "alt" || part == "option") {
      held.alt = true;
    } else if (part == "cmd") {
      // "cmd" and "ctrl" set separate fields here, so holding one is not holding the other. Naming
      // a modifier twice changes nothing.
      held.primary = true;
    } else if (part == "ctrl" || part == "control") {
      held.control = true;
    } else if (part == "win" || part == "logo" || part == "super") {
      held.logo = true;
    } else {
      return std::unexpected("unknown modifier " + std::string(part) + " in hold");
    }
    if (plus == std::string_view::npos) return held;
    start = plus + 1;
  }
}

std::expected<Target, std::string> drag_target(const json::Value& files, const std::string& name) {
  // An "at" that is an array settles the matter: if it isn't two numbers the call fails, and "key"
  // is not looked at. "key" is read only when "at" is missing or not an array.
  if (const json::Value* at = member(files, "at"); at && at->as_array()) {
    const json::Value::Array& xy = *at->as_array();
    if (xy.size() == 2 && xy[0].is_number() && xy[1].is_number())
      return PointTarget{.x = static_cast<float>(*xy[0].as_f64()), .y = static_cast<float>(*xy[1].as_f64())};
  } else if (const std::string* key = text(files, "key")) {
    return KeyTarget{.key = *key};
  }
  return std::unexpected(name + " needs \"at\": [x, y] or \"key\"");
}

std::expected<std::vector<std::string>, std::string> drag_paths(const json::Value& files, const std::string& name) {
  const json::Value* paths = member(files, "paths");
  if (paths == nullptr || paths->as_array() == nullptr)
    return std::unexpected(name + " needs \"paths\": [\"a file\", \u2026]");
  std::vector<std::string> out;
  // One path that isn't a string fails the whole list. An empty array passes and gives no paths.
  for (const json::Value& p : *paths->as_array()) {
    if (p.as_string() == nullptr) return std::unexpected(name + ": paths are strings");
    out.push_back(*p.as_string());
  }
  return out;
}

Expanded expand_file_drag(const json::Value& element, double time, Records& out) {
  // "drag_files" wins when an element has both members.
  const bool dragging = member(element, "drag_files") != nullptr;
  const std::string name = dragging ? "drag_files" : "drop_files";
  // The dereference relies on the caller having found one of the two members: without "drag_files"
  // it must be "drop_files".
  const json::Value& files = *member(element, name);
  // Only a drag can leave, and it needs neither paths nor a target, so this comes before both are
  // demanded.
  if (dragging && files.as_string() && *files.as_string() == "leave") {
    push(out, time, NoTarget{}, kind::FileDrag{.phase = DragPhase::leave});
    return {};
  }
  // Paths and target are both checked before the first push, so a faulty element adds no record.
  auto paths = drag_paths(files, name);
  if (!paths) return std::unexpected(paths.error());
  auto target = drag_target(files, name);
  if (!target) return std::unexpected(target.error());
  // A drop also begins with this "over" record. The paths are copied here because the drop below
  // still needs them, and moves them.
  push(out, time, *target, kind::FileDrag{.phase = DragPhase::over, .paths = *paths});
  // A negative hover counts as 0, so the drop can't be timed before its "over". At time 2 a hover
  // of 0.5 puts the drop at 2.5, and a hover of -1 puts it at 2.
  if (!dragging)
    push(out, time + std::max(number_or(files, "hover", 0), 0.0), *target,
         kind::FileDrag{.phase = DragPhase::drop, .paths = std::move(*paths)});
  return {};
}

}  // namespace

// Has three outcomes: true when a shorthand made its records, false when none applies and `out` is
// untouched, and an error when a shorthand was recognised but its value is bad. An element with
// both "focus" and "menu" yields only the focus record.
std::expected<bool, std::string> expand_shorthand(const json::Value& element, double time, Records& out) {
  // Tests that the value is a boolean, not that it is true: "focus": false also makes a record,
  // one that takes the focus away. "reopen": false, by contrast, falls through to the next forms.
  if (const json::Value* focus = member(element, "focus"); focus && focus->as_bool()) {
    push(out, time, NoTarget{}, kind::WindowFocus{.focused = *focus->as_bool()});
    return true;
  }
  if (const std::string* menu = text(element, "menu")) {
    push(out, time, NoTarget{}, kind::MenuActivate{.id = *menu});
    return true;
  }
  if (flag_or(element, "reopen", false)) {
    push(out, time, NoTarget{}, kind::Reopen{});
    return true;
  }
  if (const std::string* physical = text(element, "physical")) {
    if (auto done = expand_physical(element, *physical, time, out); !done) return std::unexpected(done.error());
    return true;
  }
  if (const std::string* hold = text(element, "hold")) {
    auto held = held_modifiers(*hold);
    if (!held) return std::unexpected(held.error());
    // Sets the held modifiers with no key transition, and unlike "physical" adds no record to let
    // them go.
    push(out, time, NoTarget{}, kind::RawKey{.modifiers = *held});
    return true;
  }
  if (const std::string* shortcut = text(element, "shortcut")) {
    auto chord = chord_of(*shortcut);
    if (!chord) return std::unexpected(chord.error());
    push(out, time, NoTarget{}, kind::GlobalShortcut{.chord = *chord});
    return true;
  }
  // A null "paste" counts as absent, and the later forms are still tried.
  if (const json::Value* paste = member(element, "paste"); paste && !paste->is_null()) {
    // A bare string is wrapped as {"text": …}, so parse_paste gets the same shape for the short
    // and the long form.
    const json::Value object = paste->as_string() ? json::Value(json::Value::Object{{"text", *paste}}) : *paste;
    auto payload = parse_paste(object);
    if (!payload) return std::unexpected(payload.error());
    push(out, time, NoTarget{}, kind::Paste{.payload = std::move(*payload)});
    return true;
  }
  if (member(element, "drag_files") || member(element, "drop_files")) {
    if (auto done = expand_file_drag(element, time, out); !done) return std::unexpected(done.error());
    return true;
  }
  return false;
}

}  // namespace kelp::tooling::script
