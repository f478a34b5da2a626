#pragma once
// The limits every snippet and every snippet list is held to.

#include <cstddef>
#include <expected>
#include <span>
#include <string_view>

#include "api/snippet_model/snippet.h"
#include "base/error.h"

namespace api::snippet_model {

inline constexpr std::size_t max_phrase_bytes = 512;
inline constexpr std::size_t max_text_bytes = 65536;
inline constexpr std::size_t max_snippets = 1000;

// Success, or the first rule the snippet breaks as a sentence for the user.
std::expected<void, base::Error> validate_snippet(const Snippet& snippet);

// Success, or the first fault of the list: its size, then each snippet in order
// (its own rules, an id or a phrase used by an earlier snippet).
std::expected<void, base::Error> validate_snippets(std::span<const Snippet> snippets);

}  // namespace api::snippet_model
