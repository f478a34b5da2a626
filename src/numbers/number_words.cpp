/*
 * Holds the English number vocabulary in two tables and uses it both ways, from word to value and
 * from value to word. The lookups match exact lower-case words and return nothing for others, so
 * callers must lower-case first. `parse_number_words` builds on them as a small state machine: it
 * adds up a group, multiplies it when a scale word closes it, and uses the kind of the last word
 * to decide whether the next may join. It stops at the first word that does not fit and reports
 * how many it used.
 */
#include "numbers/number_words.h"

#include <array>

#include "base/fatal.h"

namespace talvo::numbers {

namespace {

// A word's position is its value, so the order must not change: `index_in` returns the position
// and `number_word` indexes by the number.
constexpr std::array<std::string_view, 20> below_twenty = {
    "zero",     "one",     "two",     "three",     "four",     "five",    "six",
    "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
    "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
constexpr std::array<std::string_view, 8> tens = {"twenty", "thirty",  "forty",  "fifty",
                                                  "sixty",  "seventy", "eighty", "ninety"};

// Searches from `first` to `last`, both included, so `last` must be below the list's size. The
// result is the position in the whole list: "twelve" searched from 10 gives 12, not 2.
std::optional<std::uint64_t> index_in(std::span<const std::string_view> list, std::string_view word,
                                      std::size_t first, std::size_t last) {
  for (std::size_t i = first; i <= last; ++i) {
    if (list[i] == word) return i;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> plain_tens(std::string_view word) {
  for (std::size_t i = 0; i < tens.size(); ++i) {
    if (tens[i] == word) return 20 + 10 * i;
  }
  return std::nullopt;
}

// Tells "twenty-one" from plain "twenty": the first is complete, while the second may still take a
// unit after it.
bool is_hyphenated_tens(std::string_view word) {
  return word.find('-') != std::string_view::npos && parse_tens_word(word).has_value();
}

// Words that stand for a value on their own: units, teens, tens (plain or
// hyphenated) and zero. Two of them in a row are two numbers.
bool is_value_word(std::string_view word) {
  return parse_digit_word(word) || parse_teen_word(word) || parse_tens_word(word);
}

// Leaves out zero, so that "one hundred and zero" ends before the "and" with the value 100.
bool is_unit_teen_or_tens(std::string_view word) {
  return parse_unit_word(word) || parse_teen_word(word) || parse_tens_word(word);
}

// The kind of word accepted last, which decides what may follow. "hundred" needs `unit_like`,
// "and" needs `hundred` or `scale`, and a further value word is refused after `unit_like` or
// `plain_tens`.
enum class Last { nothing, unit_like, plain_tens, hundred, scale, and_ };

}  // namespace

std::optional<std::uint64_t> parse_digit_word(std::string_view word) {
  return index_in(below_twenty, word, 0, 9);
}

std::optional<std::uint64_t> parse_unit_word(std::string_view word) {
  return index_in(below_twenty, word, 1, 9);
}

std::optional<std::uint64_t> parse_teen_word(std::string_view word) {
  return index_in(below_twenty, word, 10, 19);
}

std::optional<std::uint64_t> parse_tens_word(std::string_view word) {
  const std::size_t hyphen = word.find('-');
  if (hyphen == std::string_view::npos) return plain_tens(word);
  const auto ten = plain_tens(word.substr(0, hyphen));
  // Only one to nine may follow the hyphen: "twenty-one" gives 20 + 1, while "twenty-ten" and
  // "forty-" give nothing.
  const auto unit = parse_unit_word(word.substr(hyphen + 1));
  if (!ten || !unit) return std::nullopt;
  return *ten + *unit;
}

std::optional<std::uint64_t> parse_scale_word(std::string_view word) {
  if (word == "thousand") return 1'000;
  if (word == "million") return 1'000'000;
  if (word == "billion") return 1'000'000'000;
  if (word == "trillion") return 1'000'000'000'000;
  return std::nullopt;
}

std::string_view number_word(std::uint64_t n) {
  if (n < 20) return below_twenty[n];
  // Values below 20 have already returned, so the index runs from 0 for 20 to 7 for 90.
  if (n <= 90 && n % 10 == 0) return tens[n / 10 - 2];
  base::fatal("number_word: no single word for this value");
}

std::string spell_below_thousand(std::uint32_t n) {
  if (n >= 1000) base::fatal("spell_below_thousand: value above 999");
  if (n < 20) return std::string(number_word(n));
  if (n < 100) {
    std::string out(number_word(n - n % 10));
    if (n % 10 != 0) {
      out += '-';
      out += number_word(n % 10);
    }
    return out;
  }
  std::string out(number_word(n / 100));
  out += " hundred";
  if (n % 100 != 0) {
    out += ' ';
    // The remainder is below 100, so the call nests only once; 101 gives "one hundred one",
    // without an "and".
    out += spell_below_thousand(n % 100);
  }
  return out;
}

std::optional<std::pair<std::size_t, std::uint64_t>> parse_number_words(
    std::span<const std::string_view> words) {
  // `group` is what has been read since the last scale word, `total` the parts already closed.
  // "one million two thousand three hundred and forty-five" puts 1,002,000 in `total` and leaves
  // 345 in `group`. A group never passes 9999 and the scales must fall, so the sum fits in 64
  // bits.
  std::uint64_t group = 0;
  std::uint64_t total = 0;
  // Starts at the maximum so that whichever scale word comes first is accepted.
  std::uint64_t last_scale = UINT64_MAX;
  Last last = Last::nothing;
  std::size_t used = 0;
  std::size_t i = 0;
  const auto next_is = [&](std::size_t at, auto predicate) {
    return at + 1 < words.size() && predicate(words[at + 1]);
  };

  // "a" counts as one only before "hundred" or a scale word, so "a dozen" is no number. The loop
  // goes on at the second word, which is then sure to be accepted.
  if (words.size() >= 2 && words[0] == "a" &&
      (words[1] == "hundred" || parse_scale_word(words[1]))) {
    group = 1;
    last = Last::unit_like;
    used = i = 1;
  }
  for (; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == "zero") {
      // Zero stands alone: "zero one" uses one word, and a zero after other number words ends the
      // run.
      if (used == 0) return std::pair<std::size_t, std::uint64_t>{1, 0};
      break;
    }
    if (auto unit_like = parse_unit_word(word)
                             .or_else([&] { return parse_teen_word(word); })
                             .or_else([&]() -> std::optional<std::uint64_t> {
                               return is_hyphenated_tens(word) ? parse_tens_word(word)
                                                               : std::nullopt;
                             })) {
      if (last == Last::unit_like || last == Last::plain_tens) break;
      group += *unit_like;
      used = i + 1;
      last = Last::unit_like;
      if (next_is(i, is_value_word)) break;
      continue;
    }
    if (auto ten = plain_tens(word)) {
      if (last == Last::unit_like || last == Last::plain_tens) break;
      group += *ten;
      used = i + 1;
      last = Last::plain_tens;
      // Joins a spoken pair: "twenty three" becomes 23 and counts as `unit_like`, so "twenty three
      // hundred" reads on to 2300, while "twenty hundred" stops at 20.
      if (auto unit = next_is(i, [](std::string_view w) { return parse_unit_word(w).has_value(); })
                          ? parse_unit_word(words[i + 1])
                          : std::nullopt) {
        group += *unit;
        ++i;
        used = i + 1;
        last = Last::unit_like;
        // After a pair such as "twenty three" another value word is a new number.
        if (next_is(i, is_value_word)) break;
      }
      continue;
    }
    if (word == "hundred") {
      // Allows up to 99 hundreds, as in "nineteen hundred". In "one hundred one hundred" the group
      // is already 101 at the second "hundred", so the run ends there.
      if (last != Last::unit_like || group > 99) break;
      group *= 100;
      used = i + 1;
      last = Last::hundred;
      continue;
    }
    if (auto scale = parse_scale_word(word)) {
      // A scale needs a group before it and must be smaller than the previous one: "one thousand
      // million" uses two words and gives 1000.
      if (group == 0 || *scale >= last_scale) break;
      total += group * *scale;
      group = 0;
      last_scale = *scale;
      used = i + 1;
      last = Last::scale;
      continue;
    }
    // `used` is not moved for the "and" itself; the value word that must follow sets it past both.
    if (word == "and" && (last == Last::hundred || last == Last::scale) &&
        next_is(i, is_unit_teen_or_tens)) {
      last = Last::and_;
      continue;
    }
    break;
  }
  if (used == 0) return std::nullopt;
  return std::pair<std::size_t, std::uint64_t>{used, group + total};
}

}  // namespace talvo::numbers
