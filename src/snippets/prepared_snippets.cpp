#include "snippets/prepared_snippets.h"

#include <algorithm>

#include "api/snippet_model/phrase.h"
#include "api/snippet_model/unicode_text.h"

namespace talvo::snippets {

PreparedSnippets::PreparedSnippets(std::span<const api::snippet_model::Snippet> snippets) {
  std::vector<std::string> first_words;
  prepared_.reserve(snippets.size());
  for (const api::snippet_model::Snippet& snippet : snippets) {
    std::string key =
        api::snippet_model::normalize_for_match(api::snippet_model::normalize_phrase(snippet));
    const auto words = api::snippet_model::find_words(key);
    if (words.empty()) continue;
    prepared_.push_back({std::move(key), snippet.text, words.size()});
    const PreparedSnippet& p = prepared_.back();
    first_words.push_back(p.key.substr(words.front().begin, words.front().end - words.front().begin));
  }
  std::vector<std::size_t> order(prepared_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const PreparedSnippet& x = prepared_[a];
    const PreparedSnippet& y = prepared_[b];
    if (x.word_count != y.word_count) return x.word_count > y.word_count;
    return x.key.size() > y.key.size();
  });
  std::vector<PreparedSnippet> sorted;
  sorted.reserve(prepared_.size());
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    sorted.push_back(std::move(prepared_[order[rank]]));
    by_first_word_[first_words[order[rank]]].push_back(rank);
  }
  prepared_ = std::move(sorted);
}

std::span<const std::size_t> PreparedSnippets::starting_with(std::string_view first_word) const {
  const auto found = by_first_word_.find(std::string(first_word));
  if (found == by_first_word_.end()) return {};
  return found->second;
}

}  // namespace talvo::snippets
