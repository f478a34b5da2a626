#include "snippets/expand.h"

#include "api/snippet_model/phrase.h"
#include "api/snippet_model/unicode_text.h"
#include "snippets/prepared_snippets.h"

namespace talvo::snippets {

namespace {

using api::snippet_model::decode_at;
using api::snippet_model::is_white_space;
using api::snippet_model::Scalar;
using api::snippet_model::WordSpan;

bool only_white_space(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const Scalar s = decode_at(text, i);
    if (!is_white_space(s.value)) return false;
    i += s.size;
  }
  return true;
}

bool is_sentence_end(char32_t c) {
  return c == U'.' || c == U'!' || c == U'?' || c == U'\u2026' || c == U'\u3002' ||
         c == U'\uFF01' || c == U'\uFF1F';
}

bool only_white_space_and_sentence_ends(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const Scalar s = decode_at(text, i);
    if (!is_white_space(s.value) && !is_sentence_end(s.value)) return false;
    i += s.size;
  }
  return true;
}

}  // namespace

std::string expand_snippets(std::string_view text,
                            std::span<const api::snippet_model::Snippet> snippets) {
  const PreparedSnippets prepared(snippets);
  if (prepared.empty()) return std::string(text);

  const std::vector<WordSpan> words = api::snippet_model::find_words(text);
  const std::size_t m = words.size();
  std::vector<std::string> forms;
  forms.reserve(m);
  for (const WordSpan& w : words) {
    forms.push_back(api::snippet_model::normalize_for_match(text.substr(w.begin, w.end - w.begin)));
  }

  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  std::size_t i = 0;
  std::vector<std::size_t> candidates;
  while (i < m) {
    prepared.candidates(std::span<const std::string>(forms).subspan(i), candidates);
    const PreparedSnippet* match = nullptr;
    for (const std::size_t rank : candidates) {
      const PreparedSnippet& p = prepared.all()[rank];
      const std::size_t begin = words[i].begin;
      const std::size_t end = words[i + p.word_count - 1].end;
      if (api::snippet_model::normalize_for_match(text.substr(begin, end - begin)) == p.key) {
        match = &p;
        break;
      }
    }
    if (match == nullptr) {
      ++i;
      continue;
    }
    const std::size_t k = match->word_count;
    const std::size_t span_begin = words[i].begin;
    const std::size_t span_end = words[i + k - 1].end;
    if (i == 0 && k == m && only_white_space(text.substr(0, span_begin)) &&
        only_white_space_and_sentence_ends(text.substr(span_end))) {
      return std::string(match->text);
    }
    out.append(text.substr(copied, span_begin - copied));
    out.append(match->text);
    copied = span_end;
    i += k;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace talvo::snippets
