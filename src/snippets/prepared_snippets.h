#pragma once
// Snippets made ready for one expansion: their match keys, ordered by
// preference and indexed by their first word, so that each word of a
// transcript is tried only against the snippets that can start there.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "api/snippet_model/snippet.h"

namespace talvo::snippets {

struct PreparedSnippet {
  std::string key;        // normalize_for_match(normalize_phrase(phrase))
  std::string_view text;  // the snippet's text, borrowed from the list
  std::size_t word_count = 0;
};

class PreparedSnippets {
 public:
  // Snippets whose key has no word are dropped.
  explicit PreparedSnippets(std::span<const api::snippet_model::Snippet> snippets);

  bool empty() const { return prepared_.empty(); }
  // In order of preference: more words first, then longer keys, then list order.
  const std::vector<PreparedSnippet>& all() const { return prepared_; }
  // Indices into all(), in order of preference, of the snippets whose key
  // starts with `first_word` (already in match form).
  std::span<const std::size_t> starting_with(std::string_view first_word) const;

 private:
  std::vector<PreparedSnippet> prepared_;
  std::unordered_map<std::string, std::vector<std::size_t>> by_first_word_;
};

}  // namespace talvo::snippets
