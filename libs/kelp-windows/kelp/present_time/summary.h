#pragma once
// What a traced window's presents looked like, read back from its trace
// file: the present intervals and lateness as p50, p95 and max, and how many
// frames were presented, skipped, bunched or missed; and the one line that
// says so at the end of a traced run.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kelp::present_time {

struct PresentStats {
  double p50 = 0, p95 = 0, max = 0;  // milliseconds
};

struct PresentSummary {
  std::optional<PresentStats> interval;
  std::optional<PresentStats> lag;
  double hz = 60;
  std::uint64_t frames = 0, presented = 0, skipped = 0, bunched = 0, missed = 0;
};

// None for no values.
std::optional<PresentStats> summary(std::span<const double> values);
// None when the text holds no valid line or no frame with a present time.
std::optional<PresentSummary> read_log(std::string_view text);
// "present: 600 frames, 598 presented, ...", without a line feed.
std::string summary_text(const PresentSummary& s);
// Shortest decimal that reads back as the same value, never in exponent
// form, without a fraction for whole values.
std::string plain_decimal(double v);

}  // namespace kelp::present_time
