#pragma once
// Wall-clock milliseconds as a date and time in the system's time zone. The one
// conversion both the history file's date check and the history's time texts
// use, so that a file that loads never holds a time stamp the texts can't show.

#include <cstdint>
#include <ctime>
#include <optional>

namespace talvo::history {

// None when the date lies outside the calendar's range (years -262143 to 262142).
std::optional<std::tm> local_date_time(std::int64_t timestamp_ms);

}  // namespace talvo::history
