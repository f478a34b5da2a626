#pragma once
// Display formats: counts, grouped numbers, speaking time and
// day headings, fixed English texts without state.

#include <chrono>
#include <cstdint>
#include <string>

namespace talvo::main_window {

std::string format_grouped_number(std::uint64_t n);        // 1234567 -> "1,234,567"
std::string format_word_count(std::uint64_t n);            // "1 word", "0 words", "1,000 words"
std::string format_transcript_count(std::uint64_t n);      // "1 transcript", "1,250 transcripts"
std::string format_duration(std::uint64_t ms);             // "59 s", "1 min 0 s", "1 h 0 min"
// "TODAY · DECEMBER 15, 2026", "YESTERDAY · ...", else the upper-case date.
std::string format_day_label(std::chrono::year_month_day day, std::chrono::year_month_day today);

}  // namespace talvo::main_window
