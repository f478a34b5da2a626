#pragma once
// The rules every personal dictionary list meets, and how entries compare.

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace api::dictionary_model {

inline constexpr std::size_t max_entries = 200;
inline constexpr std::size_t max_key_bytes = 128;

// Checks a whole list, as it would be after a change; success or the first
// fault as a sentence for the user. Entries are checked in order.
std::expected<void, base::Error> validate_dictionary_word(std::span<const std::string> entries);

// `text` split on white space and joined with single spaces.
std::string collapse_white_space(std::string_view text);

// Whether some entry equals `word` once both are collapsed and lower-cased.
bool contains_normalized(std::span<const std::string> entries, std::string_view word);

}  // namespace api::dictionary_model
