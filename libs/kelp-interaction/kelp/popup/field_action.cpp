/*
 * Maps a menu item id to a field action, by whole name first and then by the suggestion prefix
 * with its index. The index is not checked against a list here; run_field_action compares it with
 * the number of guesses.
 */
#include "kelp/popup/field_action.h"

#include <array>
#include <charconv>
#include <utility>

namespace kelp::popup {

namespace {

std::optional<std::size_t> suggestion_index(std::string_view digits) {
  // std::from_chars does not accept a plus sign, so one is removed by hand: "+2" gives 2, while
  // "++2" still starts with a sign and fails.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::size_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Parsing stops quietly at the first non-digit, so "3x" would pass as 3 without the comparison
  // of `end`.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<FieldPick> field_pick(std::string_view id) {
  static constexpr std::array<std::pair<std::string_view, FieldAction>, 6> kNamed = {{
      {"cut", FieldAction::Cut},
      {"copy", FieldAction::Copy},
      {"select-all", FieldAction::SelectAll},
      {"paste", FieldAction::Paste},
      {"spellcheck", FieldAction::Spellcheck},
      {"learn-spelling", FieldAction::LearnSpelling},
  }};
  for (const auto& [name, action] : kNamed) {
    if (id == name) return FieldPick{.action = action};
  }
  constexpr std::string_view kSuggestion = "suggestion-";
  if (!id.starts_with(kSuggestion)) return std::nullopt;
  const auto index = suggestion_index(id.substr(kSuggestion.size()));
  if (!index) return std::nullopt;
  return FieldPick{.action = FieldAction::Suggestion, .suggestion = *index};
}

}  // namespace kelp::popup
