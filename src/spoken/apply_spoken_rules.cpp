/*
 * Scans the decoded text from left to right and, at each word start, tries the rules in table
 * order; the first match writes its replacement and moves past the phrase. Scalars outside a
 * phrase are copied as their original bytes, so malformed UTF-8 is kept as it came. Spacing is
 * settled from the output already written and the input still ahead.
 */
#include "spoken/apply_spoken_rules.h"

#include <vector>

#include "api/snippet_model/unicode_text.h"

namespace talvo::spoken {

namespace {

using api::snippet_model::is_alphanumeric;
using api::snippet_model::is_white_space;
using api::snippet_model::Scalar;

bool is_blank(char32_t c) { return c != U'\n' && is_white_space(c); }

bool in_set(std::u32string_view set, char32_t c) {
  return set.find(c) != std::u32string_view::npos;
}

// Where the matched phrase ends, or nothing.
std::optional<std::size_t> match_rule(const std::vector<Scalar>& c, std::size_t i,
                                      const SpokenRule& rule) {
  const std::size_t n = c.size();
  std::size_t k = i;
  for (std::size_t w = 0; w < rule.words.size(); ++w) {
    if (w > 0) {
      // At least one blank must part the words, so "newline" does not match; a line feed is no
      // blank and breaks the phrase too.
      const std::size_t gap = k;
      while (k < n && is_blank(c[k].value)) ++k;
      if (k == gap || k == n) return std::nullopt;
    }
    for (char expected : rule.words[w]) {
      if (k == n) return std::nullopt;
      char32_t actual = c[k].value;
      // Folds ASCII capitals alone: 'N' (0x4E) becomes 'n' (0x6E).
      if ((actual >= U'A' && actual <= U'Z')) actual |= 0x20;
      if (actual != static_cast<char32_t>(expected)) return std::nullopt;
      ++k;
    }
  }
  if (k == n) return k;
  if (is_alphanumeric(c[k].value)) return std::nullopt;
  const bool apostrophe = c[k].value == U'\'' || c[k].value == U'\u2019';
  // "comma's" continues the word and is refused, while the apostrophe in "new line' x" ends the
  // phrase.
  if (apostrophe && k + 1 < n && is_alphanumeric(c[k + 1].value)) return std::nullopt;
  return k;
}

bool opens(char32_t c) { return in_set(U"\n\"([{", c); }
bool closes(char32_t c) { return in_set(U"\n!\"),.:;?]}", c); }

}  // namespace

std::string apply_spoken_rules(std::string_view text, std::span<const SpokenRule> table) {
  const std::vector<Scalar> c = api::snippet_model::decode_utf8(text);
  const std::size_t n = c.size();
  std::string out;
  out.reserve(text.size());
  // Output up to this length belongs to an earlier replacement or lies before it, and later
  // trimming must stop there. Without it, the second "comma" in "comma comma" would strip the
  // first one's mark.
  std::size_t protected_length = 0;
  const auto copy = [&](std::size_t at) { out.append(text.substr(c[at].offset, c[at].size)); };

  std::size_t i = 0;
  while (i < n) {
    // A phrase must begin a word.
    if (i > 0 && is_alphanumeric(c[i - 1].value)) {
      copy(i++);
      continue;
    }
    const SpokenRule* rule = nullptr;
    std::size_t b = 0;
    for (const SpokenRule& candidate : table) {
      if (auto end = match_rule(c, i, candidate)) {
        rule = &candidate;
        b = *end;
        break;
      }
    }
    if (rule == nullptr) {
      copy(i++);
      continue;
    }

    if (rule->strip_before) {
      while (out.size() > protected_length) {
        const Scalar last = api::snippet_model::last_scalar(out);
        if (!is_blank(last.value) && !in_set(*rule->strip_before, last.value)) break;
        out.resize(out.size() - last.size);
      }
    }
    // Trimming has just removed the old blanks, so this puts back exactly one, unless the output
    // is empty or ends in an opening mark or line feed.
    if (rule->space_before && !out.empty() && !opens(api::snippet_model::last_scalar(out).value)) {
      out.push_back(' ');
    }
    out.append(rule->replacement);
    protected_length = out.size();
    if (b == n) return out;
    while (b < n && (is_blank(c[b].value) || in_set(rule->strip_after, c[b].value))) ++b;
    if (b == n) return out;
    if (rule->space_after && !closes(c[b].value)) out.push_back(' ');
    i = b;
  }
  return out;
}

}  // namespace talvo::spoken
