#include "snippets/prepared_snippets.h"

#include <algorithm>

#include "api/snippet_model/phrase.h"
#include "api/snippet_model/unicode_text.h"

namespace talvo::snippets {

PreparedSnippets::PreparedSnippets(std::span<const api::snippet_model::Snippet> snippets) {
  std::vector<std::vector<std::string>> key_words;
  prepared_.reserve(snippets.size());
  for (const api::snippet_model::Snippet& snippet : snippets) {
    std::string key =
        api::snippet_model::normalize_for_match(api::snippet_model::normalize_phrase(snippet));
    const auto words = api::snippet_model::find_words(key);
    if (words.empty()) continue;
    std::vector<std::string> forms;
    forms.reserve(words.size());
    for (const auto& w : words) {
      forms.push_back(api::snippet_model::normalize_for_match(
          std::string_view(key).substr(w.begin, w.end - w.begin)));
    }
    prepared_.push_back({std::move(key), snippet.text, words.size()});
    key_words.push_back(std::move(forms));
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
  trie_.emplace_back();
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    sorted.push_back(std::move(prepared_[order[rank]]));
    std::size_t node = 0;
    for (std::string& word : key_words[order[rank]]) {
      const auto [it, added] = trie_[node].next.try_emplace(std::move(word), trie_.size());
      const std::size_t child = it->second;
      if (added) trie_.emplace_back();
      node = child;
    }
    trie_[node].ending.push_back(rank);
  }
  prepared_ = std::move(sorted);
}

void PreparedSnippets::candidates(std::span<const std::string> words,
                                  std::vector<std::size_t>& out) const {
  out.clear();
  std::size_t node = 0;
  for (const std::string& word : words) {
    const auto found = trie_[node].next.find(word);
    if (found == trie_[node].next.end()) break;
    node = found->second;
    out.insert(out.end(), trie_[node].ending.begin(), trie_[node].ending.end());
  }
  std::sort(out.begin(), out.end());
}

}  // namespace talvo::snippets
