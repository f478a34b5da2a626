// Spoken number words written as digits: plain numbers, times after "at",
// years, decimals and percentages, while ordinals and a lone "one" stay words.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "api/snippet_model/unicode_text.h"
#include "numbers/convert.h"
#include "numbers/number_words.h"

namespace talvo::numbers {

namespace {

using api::snippet_model::is_alphanumeric;
using api::snippet_model::Scalar;

// The offsets point into the original text, which replacements cut by bytes, while matching runs
// on the lower-cased copy.
struct Token {
  std::size_t begin = 0;  // bytes
  std::size_t end = 0;
  std::string lower;  // ASCII lower-case: the number words are English only
};

// These join only between two alphanumeric characters, so "three's" and "twenty-one" are single
// tokens and a trailing hyphen stays outside. That is why "three's" is not read as a number.
bool joins_token(char32_t c) { return c == U'\'' || c == U'\u2019' || c == U'-'; }

std::vector<Token> tokenize(std::string_view text) {
  const std::vector<Scalar> c = api::snippet_model::decode_utf8(text);
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < c.size()) {
    if (!is_alphanumeric(c[i].value)) {
      ++i;
      continue;
    }
    std::size_t k = i + 1;
    while (k < c.size()) {
      if (is_alphanumeric(c[k].value)) {
        ++k;
      } else if (joins_token(c[k].value) && k + 1 < c.size() && is_alphanumeric(c[k + 1].value)) {
        k += 2;
      } else {
        break;
      }
    }
    Token t;
    t.begin = c[i].offset;
    // After the last scalar there is no offset to take, so the token ends with the text.
    t.end = k < c.size() ? c[k].offset : text.size();
    t.lower = std::string(text.substr(t.begin, t.end - t.begin));
    for (char& ch : t.lower) {
      // Only A to Z are changed, which leaves the bytes of non-ASCII letters as they are.
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch | 0x20);
    }
    tokens.push_back(std::move(t));
    i = k;
  }
  return tokens;
}

std::string with_thousands_commas(std::uint64_t value) {
  std::string digits = std::to_string(value);
  // Up to four digits stay plain, so 2500 has no comma.
  if (value <= 9999) return digits;
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three: 12000 gets one at i
    // = 2, with three left. The test on `i` keeps a comma off the front of 100000.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Accepts one to twelve only; hyphenated or larger values are no hour.
std::optional<std::uint64_t> hour_word(std::string_view word) {
  if (auto unit = parse_unit_word(word)) return unit;
  if (word == "ten") return 10;
  if (word == "eleven") return 11;
  if (word == "twelve") return 12;
  return std::nullopt;
}

std::string two_digits(std::uint64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

bool is_ordinal_word(std::string_view word) {
  const std::size_t hyphen = word.rfind('-');
  // Judges only the part after the last hyphen, so "twenty-second" is an ordinal like "second".
  if (hyphen != std::string_view::npos) word = word.substr(hyphen + 1);
  // Forms whose stem is no number word: cutting "th" from "fifth" would leave "fif".
  for (std::string_view ordinal : {"first", "third", "fifth", "ninth", "eighth", "twelfth"}) {
    if (word == ordinal) return true;
  }
  // Plural "seconds" does not end this way, so "thirty seconds" still becomes "30 seconds".
  if (word.ends_with("second")) return true;
  if (word.ends_with("th")) {
    const std::string_view stem = word.substr(0, word.size() - 2);
    if (parse_unit_word(stem) || parse_teen_word(stem) || stem == "hundred" ||
        parse_scale_word(stem)) {
      return true;
    }
  }
  if (word.ends_with("ieth")) {
    // Rebuilds the tens word: "twentieth" loses "ieth" and gains "y", giving "twenty".
    const std::string tens = std::string(word.substr(0, word.size() - 4)) + "y";
    if (tens.find('-') == std::string::npos && parse_tens_word(tens)) return true;
  }
  return false;
}

// A returned replacement covers at least one token; `run` relies on this to find the last token
// replaced and to move forward.
struct Replacement {
  std::string text;
  std::size_t used = 0;  // tokens
};

// Walks the tokens from left to right and asks at each one for a replacement. `replacement_at`
// takes the phrase that starts there and tries a time, then a year, then a plain number with its
// decimals and percent sign. Where nothing fits, the walk moves on by one token, so a later word
// of the same phrase gets its own try.
class WordWalker {
 public:
  explicit WordWalker(std::string_view text) : text_(text), tokens_(tokenize(text)) {
    lower_.reserve(tokens_.size());
    // The views point at the strings inside `tokens_`, so that vector must not change, nor the
    // object be copied, once they are taken.
    for (const Token& t : tokens_) lower_.push_back(t.lower);
  }

  std::string run() {
    std::string out;
    out.reserve(text_.size());
    std::size_t copied = 0;
    std::size_t t = 0;
    while (t < tokens_.size()) {
      const std::optional<Replacement> r = replacement_at(t);
      if (!r) {
        ++t;
        continue;
      }
      // Copies the untouched text since the last replacement, punctuation and invalid bytes
      // included. `copied` is a byte offset, while `t` counts tokens.
      out.append(text_.substr(copied, tokens_[t].begin - copied));
      out += r->text;
      copied = tokens_[t + r->used - 1].end;
      t += r->used;
    }
    out.append(text_.substr(copied));
    return out;
  }

 private:
  std::string_view gap(std::size_t a, std::size_t b) const {
    return text_.substr(tokens_[a].end, tokens_[b].begin - tokens_[a].end);
  }

  // The words of the phrase that starts at token `t`: it runs on while only
  // spaces stand between consecutive tokens.
  std::span<const std::string_view> phrase_at(std::size_t t) const {
    std::size_t end = t + 1;
    // A comma, tab or line feed ends the phrase, so "twenty,\nthree" is two numbers and a
    // replacement never swallows anything but spaces between its words.
    while (end < tokens_.size() && gap(end - 1, end).find_first_not_of(' ') == std::string::npos) {
      ++end;
    }
    return std::span<const std::string_view>(lower_).subspan(t, end - t);
  }

  std::optional<Replacement> replacement_at(std::size_t t) const {
    const std::span<const std::string_view> words = phrase_at(t);
    // Comes before the year, which would otherwise turn "at ten fifteen" into 1015.
    if (auto time = time_at(t, words)) return time;
    const auto parsed = parse_number_words(words);
    if (!parsed) return std::nullopt;
    const auto [used, value] = *parsed;
    // Must come before the plain number, because the parser stops after "nineteen" in "nineteen
    // eighty four" and would give 19 and 84 apart.
    if (auto year = year_at(words, used, value)) return year;

    std::size_t following = used;
    if (following < words.size() && words[following] == "and") ++following;
    // Gives up the whole number when an ordinal completes it, directly or after "and": "twenty
    // first" and "one hundred and first" stay words.
    if (following < words.size() && is_ordinal_word(words[following])) return std::nullopt;

    Replacement r{with_thousands_commas(value), used};
    // The point needs a single digit word after it. "three point one four" gives 3.14, but "three
    // point fourteen" gives "3 point 14".
    if (r.used + 1 < words.size() && words[r.used] == "point" &&
        parse_digit_word(words[r.used + 1])) {
      r.text += '.';
      ++r.used;
      while (r.used < words.size()) {
        const auto d = parse_digit_word(words[r.used]);
        if (!d) break;
        r.text += static_cast<char>('0' + *d);
        ++r.used;
      }
    }
    if (r.used < words.size() && words[r.used] == "percent") {
      r.text += '%';
      ++r.used;
    }
    // Tested last, so that "one thousand", "one percent" and "one point five" have already used
    // more than one word and pass.
    if (r.used == 1 && words[0] == "one" && !has_number_neighbour(t)) return std::nullopt;
    return r;
  }

  std::optional<Replacement> time_at(std::size_t t, std::span<const std::string_view> words) const {
    // Looks in `lower_` because the phrase begins at the hour. The "at" is not part of the
    // replacement and keeps its spelling.
    if (t == 0 || lower_[t - 1] != "at") return std::nullopt;
    const auto hour = hour_word(words[0]);
    if (!hour) return std::nullopt;
    if (words.size() >= 2 && words[1] != "oh") {
      const auto minutes = parse_number_words(words.subspan(1));
      // "at three sixty" fails here and is read as two numbers. A value below 10 also fails, as
      // single minutes need "oh" before them.
      if (minutes && minutes->second >= 10 && minutes->second <= 59) {
        return Replacement{std::to_string(*hour) + ":" + two_digits(minutes->second),
                           1 + minutes->first};
      }
      return std::nullopt;
    }
    if (words.size() >= 3 && words[1] == "oh") {
      // One to nine only: "three oh five" gives 3:05.
      if (const auto d = parse_unit_word(words[2])) {
        return Replacement{std::to_string(*hour) + ":0" + std::to_string(*d), 3};
      }
    }
    return std::nullopt;
  }

  static std::optional<Replacement> year_at(std::span<const std::string_view> words,
                                            std::size_t used, std::uint64_t century) {
    // The century must be a single word worth 10 to 20. The words after it are then read as a
    // number of their own: "nineteen eighty four" gives 19 * 100 + 84 = 1984, written without a
    // comma.
    if (used != 1 || century < 10 || century > 20 || words.size() < 2) return std::nullopt;
    const auto rest = parse_number_words(words.subspan(1));
    if (rest && rest->second >= 10 && rest->second <= 99) {
      return Replacement{std::to_string(century * 100 + rest->second), 1 + rest->first};
    }
    if (words.size() >= 3 && words[1] == "oh") {
      if (const auto d = parse_unit_word(words[2])) {
        return Replacement{std::to_string(century * 100 + *d), 3};
      }
    }
    if (words[1].ends_with("ies")) {
      // Turns the plural back into a tens word: "eighties" becomes "eighty", so "nineteen
      // eighties" gives 1980 and an "s".
      const std::string decade = std::string(words[1].substr(0, words[1].size() - 3)) + "y";
      if (decade.find('-') == std::string::npos) {
        if (const auto tens = parse_tens_word(decade)) {
          return Replacement{std::to_string(century * 100 + *tens) + "s", 2};
        }
      }
    }
    return std::nullopt;
  }

  // Spaces and at most one comma.
  bool close_enough(std::size_t a, std::size_t b) const {
    const std::string_view between = gap(a, b);
    if (between.find_first_not_of(" ,") != std::string_view::npos) return false;
    return std::count(between.begin(), between.end(), ',') <= 1;
  }

  bool is_number_token(std::size_t t) const {
    const std::string_view word = lower_[t];
    if (word.find_first_not_of("0123456789") == std::string_view::npos) return true;
    // These give nothing when parsed alone but may end the number before a "one", as in "two
    // hundred, one".
    if (word == "hundred" || parse_scale_word(word)) return true;
    // Two words are passed where possible, since "a" starts a number only together with the word
    // after it.
    const std::size_t count = t + 1 < tokens_.size() ? 2 : 1;
    return parse_number_words(std::span<const std::string_view>(lower_).subspan(t, count))
        .has_value();
  }

  // A lone "one" is a number only beside another number, looking past "or"
  // and "to": "one two", "two or one", but "no one" and "one day".
  bool has_number_neighbour(std::size_t t) const {
    // "and" is no link, so "one and one" keeps its words.
    const auto is_link = [&](std::size_t k) { return lower_[k] == "or" || lower_[k] == "to"; };
    if (t + 1 < tokens_.size() && close_enough(t, t + 1)) {
      if (!is_link(t + 1)) {
        if (is_number_token(t + 1)) return true;
      } else if (t + 2 < tokens_.size() && close_enough(t + 1, t + 2) && is_number_token(t + 2)) {
        return true;
      }
    }
    // The same test backwards: in "two or one" it steps over "or" and finds "two". Both gaps must
    // be close, so a full stop or a second comma breaks the link.
    if (t > 0 && close_enough(t - 1, t)) {
      if (!is_link(t - 1)) {
        if (is_number_token(t - 1)) return true;
      } else if (t > 1 && close_enough(t - 2, t - 1) && is_number_token(t - 2)) {
        return true;
      }
    }
    return false;
  }

  std::string_view text_;
  std::vector<Token> tokens_;
  std::vector<std::string_view> lower_;
};

}  // namespace

std::string words_to_digits(std::string_view text) { return WordWalker(text).run(); }

}  // namespace talvo::numbers
