#pragma once
// The forms in which snippet phrases and transcript spans are compared.

#include <string>
#include <string_view>

#include "api/snippet_model/snippet.h"

namespace api::snippet_model {

// The phrase from the start of its first word to the end of its last word,
// each run of white space as one space, lower-cased; "" when it has no word.
std::string normalize_phrase(std::string_view phrase);
std::string normalize_phrase(const Snippet& snippet);

// `text` split on white space and joined with single spaces, lower-cased, with
// U+2019 written as an apostrophe.
std::string normalize_for_match(std::string_view text);

}  // namespace api::snippet_model
