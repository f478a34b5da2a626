/*
 * Reads a trace back line by line into counts, intervals and lags, and renders the result as one
 * line of text. read_log takes the rate from the first line that parses, sorts the later frame
 * lines into presented, skipped or neither, and passes the collected values to summary for the
 * percentiles. summary_text formats that result, and plain_decimal also writes the numbers the log
 * appends to its lines.
 */
#include "kelp/present_time/summary.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "json/reader.h"
#include "json/value.h"

namespace kelp::present_time {
namespace {

// 1-based position ceil(q × n), clamped to 1..n, as an index.
std::size_t rank(double q, std::size_t n) {
  const double at = std::ceil(q * static_cast<double>(n));
  // For three values, 0.5 gives ceil(1.5) = 2 and so index 1. With n = 0 the index would still be
  // 0, so callers must rule out an empty list first.
  const std::size_t pos = at < 1 ? 1 : std::min(static_cast<std::size_t>(at), n);
  return pos - 1;
}

std::optional<json::Value> parse(std::string_view line) {
  json::Reader reader(line);
  auto value = json::Value::from_json(reader);
  // Text left over after the value makes the whole line invalid.
  if (!value || reader.peek_type() != json::Type::end) return std::nullopt;
  return std::move(*value);
}

// The result points into v, so it must not outlive it.
const json::Value* member(const json::Value& v, const char* key) {
  const json::Value::Object* o = v.as_object();
  if (o == nullptr) return nullptr;
  const auto found = o->find(key);
  return found == o->end() ? nullptr : &found->second;
}

std::optional<double> number_member(const json::Value& v, const char* key) {
  const json::Value* m = member(v, key);
  return m != nullptr ? m->as_f64() : std::nullopt;
}

// Two decimals, exact ties to even as the C library rounds.
std::string two_decimals(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

std::string stats_text(const std::optional<PresentStats>& s) {
  if (!s) return "none";
  return "p50 " + two_decimals(s->p50) + " p95 " + two_decimals(s->p95) + " max " + two_decimals(s->max) + " ms";
}

}  // namespace

std::string plain_decimal(double v) {
  // Even the longest fixed forms, around 330 characters for the tiniest doubles, fit here, so ec
  // needs no check.
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, end);
}

std::optional<PresentStats> summary(std::span<const double> values) {
  if (values.empty()) return std::nullopt;
  std::vector<double> sorted(values.begin(), values.end());
  // A plain < is no valid sort order once a NaN is present; strong_order ranks every double.
  std::ranges::sort(sorted, [](double a, double b) { return std::strong_order(a, b) < 0; });
  return PresentStats{.p50 = sorted[rank(0.5, sorted.size())],
                      .p95 = sorted[rank(0.95, sorted.size())],
                      .max = sorted.back()};
}

std::optional<PresentSummary> read_log(std::string_view text) {
  PresentSummary out;
  bool header_seen = false, any_present = false;
  std::vector<double> intervals, lags;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Without a line feed, end is npos and substr takes the rest, so an unterminated last line
    // still counts.
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::optional<json::Value> v = parse(line);
    if (!v) continue;
    if (!header_seen) {
      header_seen = true;
      const std::optional<double> hz = number_member(*v, "hz");
      // A missing, zero or negative rate becomes 60, which keeps the division by hz below valid.
      out.hz = hz && *hz > 0 ? *hz : 60.0;
      continue;
    }
    if (member(*v, "t") == nullptr) continue;
    ++out.frames;
    const json::Value* present = member(*v, "present_ms");
    if (present == nullptr) continue;
    // Set for null as well, so a trace whose frames were all skipped still gets a summary.
    any_present = true;
    const std::optional<double> p = present->as_f64();
    if (!p) {
      ++out.skipped;
      continue;
    }
    ++out.presented;
    if (const std::optional<double> dt = number_member(*v, "present_dt_ms")) intervals.push_back(*dt);
    if (const std::optional<double> target = number_member(*v, "target_ms")) lags.push_back(*p - *target);
  }
  if (!header_seen || !any_present) return std::nullopt;
  // One and a half frame periods in milliseconds; an interval of exactly this length is not
  // missed.
  const double missed_above = 1500.0 / out.hz;
  for (const double dt : intervals) {
    out.bunched += dt < 2.0 ? 1 : 0;
    out.missed += dt > missed_above ? 1 : 0;
  }
  out.interval = summary(intervals);
  out.lag = summary(lags);
  return out;
}

std::string summary_text(const PresentSummary& s) {
  char hz[64];
  std::snprintf(hz, sizeof hz, "%.0f", s.hz);
  // Both limits printed here repeat those read_log counts with, so they have to change together.
  return "present: " + std::to_string(s.frames) + " frames, " + std::to_string(s.presented) + " presented, " +
         std::to_string(s.skipped) + " skipped at " + hz + " Hz; interval " + stats_text(s.interval) + "; " +
         std::to_string(s.bunched) + " bunched (<" + plain_decimal(2.0) + " ms), " + std::to_string(s.missed) +
         " missed (>" + two_decimals(1500.0 / s.hz) + " ms); lag " + stats_text(s.lag);
}

}  // namespace kelp::present_time
