#pragma once
// The number of words of a transcript, for the statistics and the report dialog.

#include <cstdint>
#include <string_view>

namespace talvo::transcription {

// Segments between Unicode word boundaries that hold a letter or a digit;
// spaces, punctuation and symbols between them do not count.
std::uint64_t word_count(std::string_view text);

}  // namespace talvo::transcription
