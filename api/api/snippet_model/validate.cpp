/*
 * Accepts or refuses snippets, giving a refusal as one sentence. A single snippet is checked for
 * id, phrase, text and null characters, in that order, and the first broken rule ends the check. A
 * list is bounded by its count first; then each snippet passes its own rules before its id and
 * normalized phrase are compared with those of earlier snippets.
 */
#include "api/snippet_model/validate.h"

#include <string>
#include <unordered_set>

#include "api/snippet_model/phrase.h"
#include "api/snippet_model/unicode_text.h"
#include "base/uuid.h"

namespace api::snippet_model {

namespace {

std::unexpected<base::Error> refuse(const char* sentence) {
  return std::unexpected(base::Error(sentence));
}

bool has_non_white_space(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const Scalar s = decode_at(text, i);
    if (!is_white_space(s.value)) return true;
    // Advances by the decoded size, so a multi-byte space such as U+3000 is judged as one scalar,
    // not byte by byte.
    i += s.size;
  }
  return false;
}

}  // namespace

std::expected<void, base::Error> validate_snippet(const Snippet& snippet) {
  if (!base::parse_uuid(snippet.id)) return refuse("The snippet ID is invalid.");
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
  // Holds views into the caller's snippets, which must stay unchanged during the call; normalized
  // phrases are new strings, so that set owns them.
  std::unordered_set<std::string_view> ids;
  std::unordered_set<std::string> phrases;
  for (const Snippet& snippet : snippets) {
    if (auto valid = validate_snippet(snippet); !valid) return valid;
    if (!ids.insert(snippet.id).second) return refuse("The snippet ID is already in use.");
    if (!phrases.insert(normalize_phrase(snippet)).second) {
      return refuse("This phrase is already in use. Choose another phrase.");
    }
  }
  return {};
}

}  // namespace api::snippet_model
