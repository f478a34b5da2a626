/*
 * Picks a converter by mode, and hands back a plain copy of the text when neither direction was
 * asked for.
 */
#include "numbers/convert.h"

namespace talvo::numbers {

std::string convert_spoken_numbers(std::string_view text, history::NumbersMode mode) {
  switch (mode) {
    case history::NumbersMode::words:
      return digits_to_words(text);
    case history::NumbersMode::digits:
      return words_to_digits(text);
    case history::NumbersMode::auto_:
      break;
  }
  return std::string(text);
}

}  // namespace talvo::numbers
