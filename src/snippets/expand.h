#pragma once
// Expands snippet phrases in a formatted transcript.

#include <span>
#include <string>
#include <string_view>

#include "api/snippet_model/snippet.h"

namespace talvo::snippets {

// Replaces each spoken phrase of `snippets` in `text` with its saved text,
// left to right, preferring the snippet with the most words and then the
// longest key; when the whole transcript is one phrase (with only white space
// around it and sentence marks after it) the result is exactly that snippet's
// text. Inserted texts are not searched again.
std::string expand_snippets(std::string_view text,
                            std::span<const api::snippet_model::Snippet> snippets);

}  // namespace talvo::snippets
