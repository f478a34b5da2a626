#pragma once
// One timed record of an expanded input script: when it happens, where, and
// which of the script's input kinds it is, with its payload. The kinds keep
// their order: a kind's index in `ScriptKind` is its number.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kelp/el/key.h"
#include "kelp/runtime/clipboard_content.h"
#include "kelp/shortcuts/keys/shortcut.h"

namespace kelp::tooling::script {

// Held modifiers of a scripted key or wheel event.
struct Modifiers {
  bool shift = false, primary = false, alt = false, control = false, logo = false;
  bool any() const { return shift || primary || alt || control || logo; }
  bool operator==(const Modifiers&) const = default;
};

// A physical key going down or up; `key` is a code of the shortcut key table.
struct KeyTransition {
  bool pressed = true;
  bool repeat = false;
  std::uint8_t key = 0;
  bool operator==(const KeyTransition&) const = default;
};

enum class GesturePhase : std::uint8_t { began, moved, ended };
enum class DragPhase : std::uint8_t { over, drop, leave };

// What the clipboard holds for a scripted paste, compared member by member
// (a picture by its bytes).
bool same_paste(const runtime::ClipboardContent& a, const runtime::ClipboardContent& b);

namespace kind {
struct Mark { std::string name; bool operator==(const Mark&) const = default; };
struct WindowFocus { bool focused = true; bool operator==(const WindowFocus&) const = default; };
struct Reopen { bool operator==(const Reopen&) const = default; };
struct MenuActivate { std::string id; bool operator==(const MenuActivate&) const = default; };
struct PopupMenuAnswer { std::optional<std::string> id; bool operator==(const PopupMenuAnswer&) const = default; };
struct FileDialogAnswer { std::optional<std::string> path; bool operator==(const FileDialogAnswer&) const = default; };
// A physical key transition, or without one the modifier state alone.
struct RawKey {
  Modifiers modifiers;
  std::optional<KeyTransition> transition;
  bool operator==(const RawKey&) const = default;
};
struct GlobalShortcut { shortcuts::keys::Shortcut chord; bool operator==(const GlobalShortcut&) const = default; };
struct PointerMove { bool operator==(const PointerMove&) const = default; };
struct PrimaryPress { bool operator==(const PrimaryPress&) const = default; };
struct PrimaryRelease { bool operator==(const PrimaryRelease&) const = default; };
struct SecondaryPress { bool operator==(const SecondaryPress&) const = default; };
struct SecondaryRelease { bool operator==(const SecondaryRelease&) const = default; };
struct Key {
  el::Key key;
  Modifiers modifiers;
  bool repeat = false;
  bool operator==(const Key&) const = default;
};
struct CodedKey {
  el::Key key;
  Modifiers modifiers;
  KeyTransition transition;
  std::optional<char32_t> base;
  bool operator==(const CodedKey&) const = default;
};
struct Paste {
  runtime::ClipboardContent payload;
  bool operator==(const Paste& o) const { return same_paste(payload, o.payload); }
};
struct Scroll { float dx = 0, dy = 0; bool operator==(const Scroll&) const = default; };
struct Fling { float vx = 0, vy = 0; bool operator==(const Fling&) const = default; };
struct FileDrag {
  DragPhase phase = DragPhase::over;
  std::vector<std::string> paths;
  bool operator==(const FileDrag&) const = default;
};
struct Wheel {
  float dx = 0, dy = 0;
  GesturePhase phase = GesturePhase::moved;
  Modifiers modifiers;
  bool precise = true;
  bool operator==(const Wheel&) const = default;
};
struct Magnify { float delta = 0; GesturePhase phase = GesturePhase::moved; bool operator==(const Magnify&) const = default; };
struct Rotate { float degrees = 0; GesturePhase phase = GesturePhase::moved; bool operator==(const Rotate&) const = default; };
struct SmartMagnify { bool operator==(const SmartMagnify&) const = default; };
// Buttons: 2 middle, 3 back, 4 forward.
struct OtherPress { std::uint8_t button = 2; bool operator==(const OtherPress&) const = default; };
struct OtherRelease { std::uint8_t button = 2; bool operator==(const OtherRelease&) const = default; };
struct KeyRelease { el::Key key; Modifiers modifiers; bool operator==(const KeyRelease&) const = default; };
// The change from the window's size at the start of the resize sequence, points.
struct Resize { float dw = 0, dh = 0; bool operator==(const Resize&) const = default; };
}  // namespace kind

using ScriptKind =
    std::variant<kind::Mark, kind::WindowFocus, kind::Reopen, kind::MenuActivate, kind::PopupMenuAnswer,
                 kind::FileDialogAnswer, kind::RawKey, kind::GlobalShortcut, kind::PointerMove, kind::PrimaryPress,
                 kind::PrimaryRelease, kind::SecondaryPress, kind::SecondaryRelease, kind::Key, kind::CodedKey,
                 kind::Paste, kind::Scroll, kind::Fling, kind::FileDrag, kind::Wheel, kind::Magnify, kind::Rotate,
                 kind::SmartMagnify, kind::OtherPress, kind::OtherRelease, kind::KeyRelease, kind::Resize>;

// Where a pointer-like record happens, in window points.
struct PointTarget {
  float x = 0, y = 0;
  bool operator==(const PointTarget&) const = default;
};
// The element with this key or key path.
struct KeyTarget {
  std::string key;
  bool operator==(const KeyTarget&) const = default;
};
// No target: the last pointer point moved by the offset.
struct NoTarget {
  float dx = 0, dy = 0;
  bool operator==(const NoTarget&) const = default;
};
using Target = std::variant<NoTarget, PointTarget, KeyTarget>;

struct ScriptEvent {
  double time = 0;  // seconds of virtual time
  Target target;
  ScriptKind kind;
  bool operator==(const ScriptEvent&) const = default;
};

}  // namespace kelp::tooling::script
