#include "main_window/search.h"

#include <algorithm>

#include "base/utf8.h"
#include "base/white_space.h"
#include "kelp/el/case_transform.h"

namespace talvo::main_window {
namespace {

// The character at `at`; a byte that does not start a well-formed character
// counts as a character of its own that lower-cases to itself.
base::Utf8Char char_at(std::string_view text, std::size_t at) {
  if (const auto b = static_cast<unsigned char>(text[at]); b < 0x80) return base::Utf8Char{b, 1};
  if (auto c = base::decode_utf8_char(text.substr(at))) return *c;
  return base::Utf8Char{static_cast<unsigned char>(text[at]), 1};
}

// The lower-case form of one character without context, as UTF-8. ASCII and
// Latin-1 capitals (except U+00D7) move by 32; everything else asks the
// Unicode tables.
void lower_char(std::string_view text, base::Utf8Char c, std::size_t at, std::string& out) {
  out.clear();
  if (c.value < 0x80) {
    const char b = static_cast<char>(c.value);
    out.push_back(b >= 'A' && b <= 'Z' ? static_cast<char>(b + 32) : b);
    return;
  }
  if (c.value >= 0xC0 && c.value <= 0xDE && c.value != 0xD7) {
    base::append_utf8(out, c.value + 32);
    return;
  }
  if (c.value < 0x100) {
    out.assign(text.substr(at, c.size));
    return;
  }
  out = kelp::el::text_case::case_transform(kelp::el::TextCase::Lower, std::string(text.substr(at, c.size))).shown;
}

bool next_boundary(std::string_view text, std::size_t& at) {
  if (at >= text.size()) return false;
  at += char_at(text, at).size;
  return true;
}

}  // namespace

SearchQuery make_query(std::string_view typed) {
  SearchQuery query;
  std::string_view rest = base::trim_white_space(typed);
  std::size_t at = 0;
  std::size_t start = 0;
  auto flush = [&](std::size_t end) {
    if (end > start) {
      query.words.push_back(
          kelp::el::text_case::case_transform(kelp::el::TextCase::Lower, std::string(rest.substr(start, end - start)))
              .shown);
    }
  };
  while (at < rest.size()) {
    const base::Utf8Char c = char_at(rest, at);
    if (base::decode_utf8_char(rest.substr(at)) && base::is_white_space(c.value)) {
      flush(at);
      start = at + c.size;
    }
    at += c.size;
  }
  flush(rest.size());
  return query;
}

std::optional<MatchRange> match_at(std::string_view word, std::string_view text, std::size_t position,
                                   std::size_t& resume) {
  if (position < resume || word.empty() || position > text.size()) return std::nullopt;
  std::size_t w = 0;
  std::size_t at = position;
  std::string lowered;
  while (w < word.size()) {
    if (at >= text.size()) return std::nullopt;  // the text ran out before the word
    // Most characters searched are ASCII, and most tries fail at the first:
    // these are compared without building the lower-case form as a text.
    if (const auto b = static_cast<unsigned char>(text[at]); b < 0x80) {
      if (word[w] != static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b)) return std::nullopt;
      ++w;
      ++at;
      continue;
    }
    const base::Utf8Char c = char_at(text, at);
    lower_char(text, c, at, lowered);
    // The word must not end inside this character's lower-case form.
    if (word.size() - w < lowered.size()) return std::nullopt;
    if (word.compare(w, lowered.size(), lowered) != 0) return std::nullopt;
    w += lowered.size();
    at += c.size;
  }
  resume = at;
  return MatchRange{position, at};
}

bool find_match_ranges(const SearchQuery& query, std::string_view text, Date date) {
  if (query.since && date < *query.since) return false;
  if (query.words.empty()) return true;
  if (text.empty()) return false;
  for (const std::string& word : query.words) {
    bool found = false;
    std::size_t resume = 0;
    std::size_t at = 0;
    do {
      if (match_at(word, text, at, resume)) {
        found = true;
        break;
      }
    } while (next_boundary(text, at) && at < text.size());
    if (!found) return false;
  }
  return true;
}

std::vector<MatchRange> collect_sorted_matches(const SearchQuery& query, std::string_view text) {
  std::vector<MatchRange> found;
  for (const std::string& word : query.words) {
    std::size_t resume = 0;
    for (std::size_t at = 0; at < text.size(); at += char_at(text, at).size) {
      if (auto range = match_at(word, text, at, resume)) found.push_back(*range);
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const MatchRange& a, const MatchRange& b) { return a.begin < b.begin; });
  std::vector<MatchRange> merged;
  for (const MatchRange& r : found) {
    if (!merged.empty() && r.begin <= merged.back().end) {
      merged.back().end = std::max(merged.back().end, r.end);
    } else {
      merged.push_back(r);
    }
  }
  return merged;
}

std::optional<std::vector<MatchRange>> QueryMatcher::match(std::string_view text, const std::optional<Date>& day) const {
  if (!find_match_ranges(query_, text, day.value_or(today_))) return std::nullopt;
  return collect_sorted_matches(query_, text);
}

}  // namespace talvo::main_window
