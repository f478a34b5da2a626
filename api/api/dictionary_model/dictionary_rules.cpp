/*
 * Judges a complete word list and answers whether a word is already in one. Both compare entries
 * with white space collapsed first and letters lower-cased second, so an entry that validation
 * calls a duplicate is also one the lookup finds.
 */
#include "api/dictionary_model/dictionary_rules.h"

#include <unordered_set>

#include "api/snippet_model/unicode_text.h"

namespace api::dictionary_model {

namespace {

using api::snippet_model::decode_at;
using api::snippet_model::Scalar;

// Tab and line breaks fall below 0x20, and U+0085 lies in the second range. A byte that is not
// UTF-8 decodes to invalid_scalar, which is above both ranges.
bool is_forbidden(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == '<' || c == '>';
}

bool has_forbidden_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const Scalar s = decode_at(text, i);
    if (is_forbidden(s.value)) return true;
    i += s.size;
  }
  return false;
}

std::string comparison_form(std::string_view text) {
  return api::snippet_model::to_lower(collapse_white_space(text));
}

std::unexpected<base::Error> refuse(const char* sentence) {
  return std::unexpected(base::Error(sentence));
}

}  // namespace

std::string collapse_white_space(std::string_view text) {
  return api::snippet_model::join_white_space_runs(text);
}

std::expected<void, base::Error> validate_dictionary_word(std::span<const std::string> entries) {
  if (entries.size() > max_entries) {
    return refuse("Your dictionary can have at most 200 words or phrases.");
  }
  std::unordered_set<std::string> seen;
  for (const std::string& entry : entries) {
    // This must look at the raw entry: collapsing turns a tab or line break into a space, so
    // "a\tb" would pass as "a b".
    if (has_forbidden_character(entry)) {
      return refuse("Words cannot contain line breaks, control characters, <, or >.");
    }
    const std::string key = collapse_white_space(entry);
    // The limit counts bytes of the collapsed form, so outer spaces are free and 64 two-byte
    // letters fit while 65 (130 bytes) do not.
    if (key.empty() || key.size() > max_key_bytes || !api::snippet_model::has_alphanumeric(key)) {
      return refuse("Enter a word or phrase with at most 128 bytes.");
    }
    if (!seen.insert(api::snippet_model::to_lower(key)).second) {
      return refuse("This word or phrase is already in your dictionary.");
    }
  }
  return {};
}

bool contains_normalized(std::span<const std::string> entries, std::string_view word) {
  const std::string wanted = comparison_form(word);
  for (const std::string& entry : entries) {
    if (comparison_form(entry) == wanted) return true;
  }
  return false;
}

}  // namespace api::dictionary_model
