#include "kelp/playground/stage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace kelp::playground {

void StageCx::schedule_at(double time, StageAction action) {
  // A time that is not finite would never fall due (or fall due before every
  // other): the action is dropped rather than kept until the scene goes.
  if (!std::isfinite(time)) return;
  schedule.push_back({.time = time, .action = std::move(action)});
}

namespace stage {
namespace {

constexpr int kMostActionsPerStep = 64;
constexpr double kDueSlack = 0.000001;

std::vector<ScheduledAction>::iterator earliest_due(std::vector<ScheduledAction>& schedule, double limit) {
  auto best = schedule.end();
  for (auto it = schedule.begin(); it != schedule.end(); ++it) {
    if (!(it->time <= limit)) continue;
    if (best == schedule.end() || it->time < best->time) best = it;
  }
  return best;
}

}  // namespace

bool view(StagedScene& scene, runtime::Tx& tx, std::vector<el::KeyEvent>& key_queue, double now) {
  const double limit = now + kDueSlack;
  std::erase_if(scene.schedule, [](const ScheduledAction& a) { return !std::isfinite(a.time); });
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
  std::erase_if(scene.schedule, [](const ScheduledAction& a) { return !std::isfinite(a.time); });
  std::optional<double> next;
  for (const ScheduledAction& a : scene.schedule) {
    if (!next || a.time < *next) next = a.time;
  }
  if (next) {
    const double wait = std::max(*next - limit, 0.0);
    const double seconds = std::floor(wait);
    tx.wake_after(static_cast<std::uint64_t>(seconds), static_cast<std::int32_t>(std::lround((wait - seconds) * 1e9)));
  }
  return ran;
}

}  // namespace stage
}  // namespace kelp::playground
