/*
 * Counts with the snippet model's find_words, so both split text alike.
 */
#include "transcription/word_count.h"

#include "api/snippet_model/unicode_text.h"

namespace talvo::transcription {

std::uint64_t word_count(std::string_view text) {
  return api::snippet_model::find_words(text).size();
}

}  // namespace talvo::transcription
