#include "kelp/rewind/tape.h"

#include <cmath>
#include <limits>
#include <utility>

#include "base/fatal.h"
#include "base/saturating.h"

namespace kelp::rewind {
namespace {

constexpr std::int32_t kNeverRecorded = std::numeric_limits<std::int32_t>::min();
constexpr std::uint32_t kAllValues = 31;

std::int32_t fixed_point(float v, double factor) {
  return base::saturate_cast<std::int32_t>(std::round(static_cast<double>(v) * factor));
}

std::uint32_t changed_mask(const TapeValues& before, const TapeValues& now) {
  std::uint32_t mask = 0;
  for (std::size_t i = 0; i < now.size(); ++i)
    if (before[i] != now[i]) mask |= 1u << i;
  return mask;
}

}  // namespace

TapeValues tape_values(float x, float y, float width, float height, float opacity) {
  return {fixed_point(x, 100), fixed_point(y, 100), fixed_point(width, 100), fixed_point(height, 100),
          fixed_point(opacity, 1000)};
}

std::uint32_t next_stamp(std::uint32_t stamp) {
  return stamp == std::numeric_limits<std::uint32_t>::max() ? 1 : stamp + 1;
}

void Tape::begin_frame(double time, std::array<float, 2> viewport) {
  current_stamp_ = next_stamp(current_stamp_);
  viewport_ = viewport;
  open_ = Open{.time = time, .word_start = words_.size()};
  current_seen_.clear();
}

void Tape::record(std::uint64_t id, std::string_view label, const TapeValues& values) {
  auto [at, added] = index_.try_emplace(id, static_cast<std::uint32_t>(names_.size()));
  const std::uint32_t node = at->second;
  if (added) {
    names_.emplace_back(label);
    name_bytes_ += label.size();
    last_.push_back({kNeverRecorded, kNeverRecorded, kNeverRecorded, kNeverRecorded, kNeverRecorded});
    stamp_.push_back(0);
    base_.push_back({});
  }
  const std::uint32_t previous = stamp_[node];
  if (previous == current_stamp_) return;
  stamp_[node] = current_stamp_;
  current_seen_.push_back(node);
  // Only a node recorded in the frame just before is written as a change; a
  // new node or one that was missing is written whole. Comparing with the
  // stamp's predecessor makes the wrap from the last stamp to 1 write in full.
  const std::uint32_t mask =
      previous != 0 && previous + 1 == current_stamp_ ? changed_mask(last_[node], values) : kAllValues;
  if (mask == 0) return;
  words_.push_back(node * 32 + mask);
  for (std::size_t i = 0; i < values.size(); ++i)
    if ((mask & (1u << i)) != 0) words_.push_back(static_cast<std::uint32_t>(values[i]));
  last_[node] = values;
}

void Tape::end_frame() {
  if (!open_) return;
  const Open frame = *std::exchange(open_, std::nullopt);
  for (const std::uint32_t node : previous_seen_)
    if (stamp_[node] != current_stamp_) words_.push_back(node * 32);
  previous_seen_ = std::exchange(current_seen_, {});
  frames_.push_back({.time = frame.time, .word_count = static_cast<std::uint32_t>(words_.size() - frame.word_start)});
  trim(frame.time);
}

std::uint64_t Tape::accounted_bytes() const {
  return 16 * frames_.size() + 4 * words_.size() + name_bytes_ + 80 * names_.size();
}

void Tape::trim(double now) {
  while (frames_.size() > 1) {
    const bool in_window = frames_.front().time >= now - window_;
    if (in_window && accounted_bytes() <= budget_) return;
    drop_oldest();
  }
}

// Folds the oldest frame's entries into the base and forgets the frame.
void Tape::drop_oldest() {
  std::uint32_t left = frames_.front().word_count;
  frames_.pop_front();
  const auto take = [&] {
    if (left == 0 || words_.empty()) base::fatal("out of bounds access");
    --left;
    const std::uint32_t w = words_.front();
    words_.pop_front();
    return w;
  };
  while (left > 0) {
    const std::uint32_t header = take();
    const std::uint32_t node = header / 32, mask = header % 32;
    if (node >= base_.size()) base::fatal("out of bounds access");
    TapeBase& b = base_[node];
    if (mask == 0) {
      b = {};
      continue;
    }
    if (!b.present) b = {.present = true, .values = {}};
    for (std::size_t i = 0; i < b.values.size(); ++i)
      if ((mask & (1u << i)) != 0) b.values[i] = static_cast<std::int32_t>(take());
  }
}

}  // namespace kelp::rewind
