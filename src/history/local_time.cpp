#include "history/local_time.h"

namespace talvo::history {

std::optional<std::tm> local_date_time(std::int64_t timestamp_ms) {
  // Floor division, so that -1 ms is the last millisecond of 1969.
  std::int64_t seconds = timestamp_ms / 1000;
  if (timestamp_ms % 1000 < 0) --seconds;
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm out{};
  if (localtime_r(&t, &out) == nullptr) return std::nullopt;
  const long long year = static_cast<long long>(out.tm_year) + 1900;
  if (year < -262143 || year > 262142) return std::nullopt;
  return out;
}

}  // namespace talvo::history
