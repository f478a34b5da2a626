/*
 * Builds the keys for comparing phrases and transcript spans. Both collapse white space and
 * lower-case; one also cuts outer punctuation, the other maps U+2019.
 */
#include "api/snippet_model/phrase.h"

#include "api/snippet_model/unicode_text.h"

namespace api::snippet_model {

std::string normalize_phrase(std::string_view phrase) {
  const std::vector<WordSpan> words = find_words(phrase);
  if (words.empty()) return {};
  // Cutting by word offsets keeps inner punctuation: "...sign-off..." becomes "sign-off".
  const std::string_view span =
      phrase.substr(words.front().begin, words.back().end - words.front().begin);
  return to_lower(join_white_space_runs(span));
}

std::string normalize_phrase(const Snippet& snippet) { return normalize_phrase(snippet.phrase); }

std::string normalize_for_match(std::string_view text) {
  const std::string lowered = to_lower(join_white_space_runs(text));
  std::string out;
  out.reserve(lowered.size());
  constexpr std::string_view right_single_quote = "\u2019";
  for (std::size_t i = 0; i < lowered.size();) {
    // U+2019 takes three bytes in UTF-8. Near the end substr returns fewer, which cannot match.
    if (std::string_view(lowered).substr(i, 3) == right_single_quote) {
      out.push_back('\'');
      i += 3;
    } else {
      out.push_back(lowered[i++]);
    }
  }
  return out;
}

}  // namespace api::snippet_model
