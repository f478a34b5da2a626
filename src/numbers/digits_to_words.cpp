// Digit numbers written as words, leaving alone what only looks like a number
// to a reader: phone numbers, list markers, times, dates, codes and amounts.
#include <cstdint>
#include <optional>
#include <vector>

#include "api/snippet_model/unicode_text.h"
#include "numbers/convert.h"
#include "numbers/number_words.h"

namespace talvo::numbers {

namespace {

using api::snippet_model::is_alphanumeric;
using api::snippet_model::is_ascii_digit;
using api::snippet_model::is_white_space;
using api::snippet_model::Scalar;

// The trillions of this value are 999. From 1000 on, `spell` would pass a quotient that
// `spell_below_thousand` treats as fatal.
constexpr std::uint64_t largest_spoken = 999'999'999'999'999;

// Symbols that tie a number to an amount, code, time, date or sign when they touch it on either
// side. Full stop and comma are absent because they also end sentences and clauses, so
// `keep_as_digits` handles them by position.
bool in_symbol_set(char32_t c) {
  return std::u32string_view(U"$\u20AC\u00A3\u00A5%#@+_/:-'\u2019").find(c) !=
         std::u32string_view::npos;
}

std::optional<std::uint64_t> parse_decimal(std::string_view digits) {
  std::uint64_t value = 0;
  for (char d : digits) {
    const std::uint64_t digit = static_cast<std::uint64_t>(d - '0');
    // Tests before multiplying, since unsigned overflow would wrap silently and yield a small,
    // wrong number.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Takes values up to `largest_spoken`. Zero goes through the first branch and gives "zero";
// further down, empty groups are skipped, so 1001 becomes "one thousand" and then "one".
std::string spell(std::uint64_t value) {
  if (value < 1000) return spell_below_thousand(static_cast<std::uint32_t>(value));
  static constexpr std::pair<std::uint64_t, std::string_view> scales[] = {
      {1'000'000'000'000, "trillion"},
      {1'000'000'000, "billion"},
      {1'000'000, "million"},
      {1'000, "thousand"}};
  std::string out;
  const auto add = [&](std::string_view part) {
    if (!out.empty()) out += ' ';
    out += part;
  };
  for (const auto& [scale, name] : scales) {
    const std::uint64_t q = value / scale;
    if (q == 0) continue;
    add(spell_below_thousand(static_cast<std::uint32_t>(q)));
    add(name);
    // Leaves less than one unit of this scale, which keeps the next quotient below 1000.
    value %= scale;
  }
  if (value > 0) add(spell_below_thousand(static_cast<std::uint32_t>(value)));
  return out;
}

// A number opens a sentence when nothing but spaces and tabs follow the start
// of the text, a line feed, or a sentence mark that is itself followed by a gap.
bool starts_sentence(std::string_view written) {
  // `end` stops after the last character that is no space or tab; comparing it with the full size
  // later shows whether there was a gap.
  std::size_t end = written.size();
  while (end > 0 && (written[end - 1] == ' ' || written[end - 1] == '\t')) --end;
  if (end == 0) return true;
  const char last = written[end - 1];
  if (last == '\n') return true;
  // "Hello. " passes and capitalizes what follows, but in "Hello!5" no gap follows the mark, so
  // the word stays lower-case.
  return end < written.size() && (last == '.' || last == '!' || last == '?');
}

// Walks the decoded text once and builds the output. Non-digits are copied, and at each digit
// `number_at` reads the whole number, asks `keep_as_digits` about its surroundings and appends
// words or the original bytes. Indices count scalars, not bytes; `bytes` turns them back into
// slices of the input, so invalid UTF-8 passes through unchanged.
class Walker {
 public:
  explicit Walker(std::string_view text)
      : text_(text), c_(api::snippet_model::decode_utf8(text)), n_(c_.size()) {}

  std::string run() {
    std::string out;
    out.reserve(text_.size() + text_.size() / 2);
    std::size_t i = 0;
    while (i < n_) {
      if (!digit(i) || (i > 0 && digit(i - 1))) {
        out.append(bytes(i, i + 1));
        ++i;
        continue;
      }
      const std::size_t end = number_at(i, out);
      i = end;
    }
    return out;
  }

 private:
  bool digit(std::size_t i) const { return i < n_ && is_ascii_digit(c_[i].value); }
  char32_t at(std::size_t i) const {
    return i < n_ ? c_[i].value : api::snippet_model::invalid_scalar;
  }
  std::string_view bytes(std::size_t from, std::size_t to) const {
    // An index at or past the end maps to the end of the text, which lets a range run up to the
    // last byte.
    const std::size_t b = from < n_ ? c_[from].offset : text_.size();
    const std::size_t e = to < n_ ? c_[to].offset : text_.size();
    return text_.substr(b, e - b);
  }

  // Writes the number that starts at `start` (as words or unchanged) and
  // returns the index after it.
  std::size_t number_at(std::size_t start, std::string& out) const {
    std::size_t j = start;
    while (digit(j)) ++j;
    std::string integer(bytes(start, j));
    // Commas group thousands only after one to three leading digits. "1,234,567" is read whole,
    // whereas "1234,567" stops at the comma and is then kept, because a digit follows that comma.
    if (j - start <= 3) {
      while (at(j) == U',' && digit(j + 1) && digit(j + 2) && digit(j + 3) && !digit(j + 4)) {
        integer += bytes(j + 1, j + 4);
        j += 4;
      }
    }
    std::string_view decimals;
    std::size_t end = j;
    // The dot belongs to the number only with a digit behind it; in "3. y" it is left outside as
    // punctuation.
    if (at(j) == U'.' && digit(j + 1)) {
      end = j + 1;
      while (digit(end)) ++end;
      decimals = bytes(j + 1, end);
    }

    if (keep_as_digits(start, end, integer, !decimals.empty())) {
      out.append(bytes(start, end));
      return end;
    }
    const auto value = parse_decimal(integer);
    // Too large for 64 bits or too large to spell: the original digits are written, commas and
    // decimals included.
    if (!value || *value > largest_spoken) {
      out.append(bytes(start, end));
      return end;
    }
    std::string words = spell(*value);
    if (!decimals.empty()) {
      words += " point";
      // Decimals are read digit by digit, so zeros survive: "3.0" gives "three point zero" and
      // "0.05" ends in "zero five".
      for (char d : decimals) {
        words += ' ';
        words += number_word(static_cast<std::uint64_t>(d - '0'));
      }
    }
    // Looks at the output written so far, not the input. Flipping bit 0x20 turns an ASCII
    // lower-case letter into its capital.
    if (starts_sentence(out) && words[0] >= 'a' && words[0] <= 'z') words[0] ^= 0x20;
    out += words;
    return end;
  }

  bool keep_as_digits(std::size_t start, std::size_t end, std::string_view integer,
                      bool has_decimals) const {
    const bool has_before = start > 0;
    const char32_t before = has_before ? at(start - 1) : api::snippet_model::invalid_scalar;
    const bool has_after = end < n_;
    const char32_t after = at(end);

    // A full stop or comma directly before also keeps the digits: in "3.14.15" this holds the last
    // 15 after "3.14" was kept.
    if (has_before &&
        (is_alphanumeric(before) || in_symbol_set(before) || before == U'.' || before == U',')) {
      return true;
    }
    if (has_after && (is_alphanumeric(after) || in_symbol_set(after))) return true;
    // "5, 6" passes this test because a space follows the comma, while "1,2345" is caught here.
    if ((after == U',' || after == U'.' || after == U':') && digit(end + 1)) return true;
    // Leading zeros suggest a code, as in "007". A single "0" passes, and so does "0.05", whose
    // integer part is just "0".
    if (integer.size() >= 2 && integer[0] == '0') return true;
    // Phone numbers: digit groups separated by spaces, or an area code.
    if (before == U' ' && start >= 2 && digit(start - 2)) return true;
    // Looks ahead as the line above looks back; both are needed so that the first and the last
    // group of "555 1234" stay digits.
    if (after == U' ' && digit(end + 1)) return true;
    if (before == U'(' && after == U')') return true;
    // The number after an area code: in "(555) 123", a digit, a closing bracket and a space stand
    // before 123.
    if (before == U' ' && start >= 3 && at(start - 2) == U')' && digit(start - 3)) return true;
    // List markers: "1." or "2)" first on their line.
    if ((after == U'.' || after == U')') && !has_decimals) {
      // Steps back over indentation but not past a line feed, so "\n \t3. b" counts as a marker
      // and "x 3. y" does not.
      std::size_t k = start;
      while (k > 0 && at(k - 1) != U'\n' && is_white_space(at(k - 1))) --k;
      if (k == 0 || at(k - 1) == U'\n') return true;
    }
    return false;
  }

  std::string_view text_;
  std::vector<Scalar> c_;
  std::size_t n_;
};

}  // namespace

std::string digits_to_words(std::string_view text) { return Walker(text).run(); }

}  // namespace talvo::numbers
