/*
 * Holds the two rule tables, each built on the first call as a function-local static and handed
 * out as a span over it. The vectors last until program exit, so callers may keep the span while
 * the program runs.
 */
#include "spoken/rule_tables.h"

#include <vector>

namespace talvo::spoken {

namespace {
constexpr std::u32string_view comma = U",";
constexpr std::u32string_view comma_full_stop = U",.";
constexpr std::u32string_view sentence_marks = U",.;:";
// As strip_before, an empty set still trims blanks, whereas std::nullopt leaves the earlier text
// alone.
constexpr std::u32string_view none = U"";
}  // namespace

std::span<const SpokenRule> line_breaks_and_quotes_rules() {
  // "close quote" skips no marks after it, so the full stop in "close quote." is kept.
  static const std::vector<SpokenRule> rules = {
      {comma, {"new", "paragraph"}, "\n\n", sentence_marks, false, false},
      {comma, {"new", "line"}, "\n", sentence_marks, false, false},
      {comma, {"line", "break"}, "\n", sentence_marks, false, false},
      {none, {"open", "quote"}, "\"", U",.:", true, false},
      {comma, {"close", "quote"}, "\"", none, false, true},
  };
  return rules;
}

std::span<const SpokenRule> symbol_rules() {
  // The first two rows keep the blank before them, giving "ping @team"; "underscore" trims both
  // sides, giving "foo_bar".
  static const std::vector<SpokenRule> rules = {
      {std::nullopt, {"hashtag"}, "#", comma_full_stop, false, false},
      {std::nullopt, {"at", "sign"}, "@", comma_full_stop, false, false},
      {comma_full_stop, {"underscore"}, "_", comma_full_stop, false, false},
      {comma_full_stop, {"hyphen"}, "-", comma_full_stop, false, false},
      {comma_full_stop, {"slash"}, "/", comma_full_stop, false, false},
      {comma_full_stop, {"comma"}, ",", comma_full_stop, false, true},
      {comma_full_stop, {"semicolon"}, ";", comma_full_stop, false, true},
      {comma_full_stop, {"colon"}, ":", comma_full_stop, false, true},
  };
  return rules;
}

}  // namespace talvo::spoken
