#pragma once
// Snippets made ready for one expansion: their match keys, ordered by
// preference, and a trie over the words of the keys, so that each position of
// a transcript is tried only against the snippets whose words follow there.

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

  // Ranks into all(), best first, of the snippets whose key words are the
  // leading words of `words` (each in match form). Their keys may still
  // differ from the text in the punctuation between the words.
  void candidates(std::span<const std::string> words, std::vector<std::size_t>& out) const;

 private:
  struct Node {
    std::unordered_map<std::string, std::size_t> next;
    std::vector<std::size_t> ending;  // ranks of the keys whose last word leads here
  };

  std::vector<PreparedSnippet> prepared_;
  std::vector<Node> trie_;
};

}  // namespace talvo::snippets
