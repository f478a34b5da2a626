#include "kelp/playground/stage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "base/saturating.h"

namespace kelp::playground {

void StageCx::schedule_at(double time, StageAction action) {
  // Any time is kept: one that is not a number, or is infinitely far, never
  // falls due and waits with the scene until it goes.
  schedule.push_back({.time = time, .action = std::move(action)});
}

namespace stage {
namespace {

constexpr int kMostActionsPerStep = 64;
constexpr double kDueSlack = 0.000001;

// A time that compares unordered (not a number) is never due.
std::vector<ScheduledAction>::iterator earliest_due(std::vector<ScheduledAction>& schedule, double limit) {
  auto best = schedule.end();
  for (auto it = schedule.begin(); it != schedule.end(); ++it) {
    if (!(it->time <= limit)) continue;
    if (best == schedule.end() || it->time < best->time) best = it;
  }
  return best;
}

// The earliest time still waiting that a wake-up can wait for: none when
// only times that are not numbers or are infinitely far remain.
std::optional<double> next_wait(const std::vector<ScheduledAction>& schedule, double limit) {
  std::optional<double> next;
  for (const ScheduledAction& a : schedule) {
    if (std::isnan(a.time)) continue;
    if (!next || a.time < *next) next = a.time;
  }
  if (!next || *next == std::numeric_limits<double>::infinity()) return std::nullopt;
  return std::max(*next - limit, 0.0);
}

}  // namespace

bool view(StagedScene& scene, runtime::Tx& tx, std::vector<el::KeyEvent>& key_queue, double now) {
  const double limit = now + kDueSlack;
  bool ran = false;
  for (int n = 0; n < kMostActionsPerStep; ++n) {
    const auto due = earliest_due(scene.schedule, limit);
    if (due == scene.schedule.end()) break;
    ScheduledAction entry = std::move(*due);
    scene.schedule.erase(due);
    StageCx cx{.tx = tx, .schedule = scene.schedule, .key_queue = key_queue};
    entry.action(scene.state->ref(), cx, entry.time);
    ran = true;
  }
  if (const std::optional<double> next = next_wait(scene.schedule, limit)) {
    // A time far off waits as long as a wake-up can; the nanoseconds stay
    // below a whole second.
    const double seconds = std::floor(*next);
    const auto nanos = std::min<std::int64_t>(std::llround((*next - seconds) * 1e9), 999'999'999);
    tx.wake_after(base::saturate_cast<std::uint64_t>(seconds), static_cast<std::int32_t>(nanos));
  }
  return ran;
}

}  // namespace stage
}  // namespace kelp::playground
