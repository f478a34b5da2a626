#pragma once
// The key word a host hands to a window runtime: a key press or release with
// its physical code, a modifier snapshot, or a reset that forgets held keys.
// It also reaches the focused element's raw-key handler, so it sits apart
// from the entry code that queues and dispatches it.

#include <cstdint>
#include <optional>
#include <variant>

namespace kelp::input {

struct Modifiers {
  bool shift = false, ctrl = false, alt = false, command = false, super = false;
  bool operator==(const Modifiers&) const = default;
};

// A key press or release with its physical key code, when it has one.
struct KeyWord {
  Modifiers modifiers;
  bool pressed = true;
  bool repeat = false;
  std::optional<std::uint8_t> code;
};
struct ModifiersWord {
  Modifiers modifiers;
};
// Forget held keys; the element that loses focus receives it too.
struct ResetWord {};
using KeyInput = std::variant<KeyWord, ModifiersWord, ResetWord>;

}  // namespace kelp::input
