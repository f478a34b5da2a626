/*
 * Recognizes UUID text and applies the rules for snippets and lists of them. The id's length
 * selects which written form it must match, and the forms with hyphens share one check of the
 * 36-character core. A snippet passes through id, phrase, text and null-character checks, stopping
 * at the first failure. The list check reuses that sequence for each entry and keeps two sets to
 * find repeats.
 */
#include "api/snippet_model/validate.h"

#include <string>
#include <unordered_set>

#include "api/snippet_model/phrase.h"
#include "api/snippet_model/unicode_text.h"

namespace api::snippet_model {

namespace {

// Setting bit 0x20 folds 'A' (0x41) to 'a' (0x61). Digits are compared unfolded, since folding
// would turn the control byte 0x11 into '1'.
bool is_hex(char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

bool is_hyphenated_uuid(std::string_view t) {
  if (t.size() != 36) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    // Groups of 8, 4, 4, 4 and 12 digits put the hyphens at these indexes; a hyphen elsewhere
    // fails as a non-hex character.
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen_place ? t[i] != '-' : !is_hex(t[i])) return false;
  }
  return true;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds only A to Z; setting the bit on every character would make '[' equal to '{'.
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::unexpected<base::Error> refuse(const char* sentence) {
  return std::unexpected(base::Error(sentence));
}

bool has_non_white_space(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const Scalar s = decode_at(text, i);
    if (!is_white_space(s.value)) return true;
    i += s.size;
  }
  return false;
}

}  // namespace

// Each case fixes the length before any slicing: 38 is the core plus two braces, and 45 is the
// nine characters of "urn:uuid:" plus 36.
bool is_uuid_text(std::string_view t) {
  switch (t.size()) {
    case 32:
      for (char c : t) {
        if (!is_hex(c)) return false;
      }
      return true;
    case 36:
      return is_hyphenated_uuid(t);
    case 38:
      return t.front() == '{' && t.back() == '}' && is_hyphenated_uuid(t.substr(1, 36));
    case 45:
      return equals_ignoring_ascii_case(t.substr(0, 9), "urn:uuid:") &&
             is_hyphenated_uuid(t.substr(9));
    default:
      return false;
  }
}

std::expected<void, base::Error> validate_snippet(const Snippet& snippet) {
  if (!is_uuid_text(snippet.id)) return refuse("The snippet ID is invalid.");
  // The size test comes first, so an oversized phrase is refused without being normalized.
  if (snippet.phrase.size() > max_phrase_bytes || normalize_phrase(snippet.phrase).empty()) {
    return refuse("Enter a phrase with at least one word and at most 512 bytes.");
  }
  if (snippet.text.size() > max_text_bytes || !has_non_white_space(snippet.text)) {
    return refuse("Enter text with at most 64 KB.");
  }
  if (snippet.phrase.find('\0') != std::string::npos ||
      snippet.text.find('\0') != std::string::npos) {
    return refuse("The phrase and text cannot contain a null character.");
  }
  return {};
}

std::expected<void, base::Error> validate_snippets(std::span<const Snippet> snippets) {
  if (snippets.size() > max_snippets) {
    return refuse("An account can have at most 1,000 snippets.");
  }
  std::unordered_set<std::string_view> ids;
  std::unordered_set<std::string> phrases;
  for (const Snippet& snippet : snippets) {
    if (auto valid = validate_snippet(snippet); !valid) return valid;
    // The insert both tests and records: its second member is false when an equal id is already in
    // the set.
    if (!ids.insert(snippet.id).second) return refuse("The snippet ID is already in use.");
    if (!phrases.insert(normalize_phrase(snippet)).second) {
      return refuse("This phrase is already in use. Choose another phrase.");
    }
  }
  return {};
}

}  // namespace api::snippet_model
