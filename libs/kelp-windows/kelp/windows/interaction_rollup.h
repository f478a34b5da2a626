#pragma once
// Every interaction of a window gathered per (route, control, action) for the
// telemetry exporter: counts, slow and scheduler-wait counts, the maximum and
// a logarithmic histogram of total times.

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace kelp::windows::rollup {

inline constexpr std::size_t bucket_count = 64;

struct Key {
  std::string route;
  std::string control;
  std::string action;
  auto operator<=>(const Key&) const = default;
};

struct Entry {
  std::uint64_t count = 0;
  std::uint64_t slow = 0;
  std::uint64_t scheduler_wait = 0;
  double max_ms = 0.0;
  std::array<std::uint64_t, bucket_count> histogram{};
};

using Table = std::map<Key, Entry>;

// Bucket 0 holds up to 0.1 ms; each further bucket is 15% wider than the one
// before; the last is open-ended.
std::size_t bucket_of(double total_ms);
// The largest total that bucket `b` holds; the last one has no bound (infinity).
double upper_bound(std::size_t b);

void add(Table& table, const Key& key, bool slow, bool scheduler_wait, double total_ms);

}  // namespace kelp::windows::rollup
