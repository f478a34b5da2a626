#pragma once
// Writes the numbers of a transcript as words or as digits.

#include <string>
#include <string_view>

#include "history/records/output_settings.h"

namespace talvo::numbers {

// `auto_` copies the text; `words` writes digit numbers as English words;
// `digits` writes English number words as digits.
std::string convert_spoken_numbers(std::string_view text, history::NumbersMode mode);

// The two directions on their own.
std::string digits_to_words(std::string_view text);
std::string words_to_digits(std::string_view text);

}  // namespace talvo::numbers
