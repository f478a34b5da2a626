#pragma once
// One spoken command ("new line", "comma") and how it is written.

#include <optional>
#include <string_view>
#include <vector>

namespace talvo::spoken {

struct SpokenRule {
  // Trims the text already written (trailing white space other than line
  // feeds, and these characters) before the replacement; absent leaves it.
  std::optional<std::u32string_view> strip_before;
  // The spoken phrase, lower-case ASCII words.
  std::vector<std::string_view> words;
  std::string_view replacement;
  // Skipped after the phrase together with white space other than line feeds.
  std::u32string_view strip_after;
  bool space_before = false;
  bool space_after = false;
};

}  // namespace talvo::spoken
