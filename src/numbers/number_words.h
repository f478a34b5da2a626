#pragma once
// English number words: their values, and reading a run of them as one number.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace talvo::numbers {

// zero to nine.
std::optional<std::uint64_t> parse_digit_word(std::string_view word);
// one to nine.
std::optional<std::uint64_t> parse_unit_word(std::string_view word);
// ten to nineteen.
std::optional<std::uint64_t> parse_teen_word(std::string_view word);
// twenty to ninety, or a hyphenated one from twenty-one to ninety-nine.
std::optional<std::uint64_t> parse_tens_word(std::string_view word);
// thousand, million, billion, trillion.
std::optional<std::uint64_t> parse_scale_word(std::string_view word);

// The word for 0 to 19, or the tens word for a multiple of ten up to 90.
std::string_view number_word(std::uint64_t n);
// 0 to 999 as words: "forty-two", "one hundred one".
std::string spell_below_thousand(std::uint32_t n);

// Reads the leading number words of a list of lower-case words: how many words
// it used and their value, or nothing when the first word starts no number.
std::optional<std::pair<std::size_t, std::uint64_t>> parse_number_words(
    std::span<const std::string_view> words);

}  // namespace talvo::numbers
