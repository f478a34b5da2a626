#pragma once
// The built-in text-field actions of a menu pick, told apart by exact id.

#include <cstddef>
#include <optional>
#include <string_view>

namespace kelp::popup {

enum class FieldAction { Cut, Copy, SelectAll, Paste, Spellcheck, LearnSpelling, Suggestion };

struct FieldPick {
  FieldAction action;
  std::size_t suggestion = 0;  // for `Suggestion`: the guess's index
};

// None for an id without a built-in action. "suggestion-" takes an unsigned
// decimal index with at most one leading "+"; anything else there (empty, a
// sign alone, a minus, another character, an overflow) makes it an other id.
std::optional<FieldPick> field_pick(std::string_view id);

}  // namespace kelp::popup
