/*
 * Counts repeated presses and keeps a text field's press state in step with its queued steps. A
 * press sets the target and the memory that the next press is counted against; focus changes and
 * resets clear them and turn queued drags into ended steps, which stay in the queue for take to
 * hand out in order.
 */
#include "kelp/window_state/press_tracker.h"

#include "kelp/el/press_tracker.h"

#include <algorithm>

namespace kelp::window_state {

bool PressMemory::repeated_by(std::string_view at, double now, Point p, double interval) const {
  return key == at && el::follows_as_double(time, point.x, point.y, now, p.x, p.y, interval);
}

std::uint32_t press_count(const std::optional<PressMemory>& last, std::string_view key, double now, Point p,
                          double interval) {
  return last && last->repeated_by(key, now, p, interval) ? last->count + 1 : 1;
}

std::uint8_t PressTracker::press(const std::string& key, double now, Point p, double interval, bool extend) {
  target = key;
  active = true;
  if (extend) {
    last.reset();
    return 1;
  }
  // The capped count is what gets remembered, so a fourth quick press computes 3 + 1 and is cut to
  // 3 again.
  const auto count = static_cast<std::uint8_t>(std::min<std::uint32_t>(press_count(last, key, now, p, interval), 3));
  last = PressMemory{.key = key, .time = now, .point = p, .count = count};
  return count;
}

void PressTracker::set_keys(const std::optional<std::string>& key) {
  // A memory with an empty key survives a focus change.
  if (last && !last->key.empty() && key != last->key) last.reset();
  if (!target || key == target) return;
  target.reset();
  end_drags();
}

void PressTracker::reset() {
  last.reset();
  active = false;
  target.reset();
  end_drags();
}

void PressTracker::cancel_target() {
  target.reset();
  end_drags();
}

std::optional<EditPointerEntry> PressTracker::take(std::string_view key) {
  // Only the front is looked at: a step of another field there blocks later steps of `key`.
  if (pending.empty() || pending.front().key != key) return std::nullopt;
  EditPointerEntry e = std::move(pending.front());
  pending.pop_front();
  return e;
}

void PressTracker::end_drags() {
  for (EditPointerEntry& e : pending)
    if (e.phase == EditPhase::drag) e.phase = EditPhase::ended;
}

}  // namespace kelp::window_state
