#pragma once
// The local date and time of a history entry and its day-and-time label.

#include <chrono>
#include <ctime>
#include <string>

#include "history/history_entry.h"

namespace talvo::history {

// The entry's time in the system time zone. Stored time stamps were checked
// when the file loaded, so a failure here is a broken invariant.
std::tm history_local_time(const HistoryEntry& entry);

// The date part of history_local_time: the entry's local day.
std::chrono::year_month_day history_local_day(const HistoryEntry& entry);

// For example "Today · 3:07pm", "Yesterday · 9:05am" or "Dec 5 · 3:07pm".
std::string format_history_time(const HistoryEntry& entry, std::chrono::year_month_day today);

}  // namespace talvo::history
