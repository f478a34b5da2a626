/*
 * Decides whether a frame can be skipped: retain_frame copies what was just presented into the
 * caller's record, and is_repeat compares the next frame with that copy. Both demand a quiet
 * runtime whose timer deadline has not been reached. A frame that does not qualify empties the
 * record.
 */
#include "kelp/windows/repeat_check.h"

#include <algorithm>

namespace kelp::windows::pacing {
namespace {
// A deadline equal to now counts as reached.
bool before_deadline(const FrameFacts& frame, Instant now) { return !frame.timer_deadline || now < *frame.timer_deadline; }
}  // namespace

bool retain_frame(std::optional<RetainedFrame>& record, const FrameFacts& frame, bool no_retain, Instant now,
                  bool presented, bool mark) {
  const bool quiet_before_deadline = frame.activity.quiet() && before_deadline(frame, now);
  if (!no_retain && presented && quiet_before_deadline) {
    // Reusing an existing record keeps the capacity of its instance buffer.
    RetainedFrame& r = record ? *record : record.emplace();
    r.instances.clear();
    if (!mark) r.instances.assign(frame.instances.begin(), frame.instances.end());
    r.instance_count = mark ? 0 : frame.instance_count;
    r.surface = frame.surface;
    r.scale = frame.scale;
    r.display_flags = frame.display_flags;
    r.root = frame.root;
    r.marked = mark;
    return true;
  }
  // With no_retain or an unpresented frame the record goes, yet the answer may still be true.
  record.reset();
  return quiet_before_deadline;
}

bool is_repeat(const std::optional<RetainedFrame>& record, const FrameFacts& frame, bool forced, Instant now) {
  if (forced || !frame.activity.quiet() || !before_deadline(frame, now)) return false;
  // A marked record holds zero instances and could otherwise equal an empty frame.
  if (!record || record->marked) return false;
  const RetainedFrame& r = *record;
  // Float comparisons: a NaN never matches.
  const bool same_root = std::equal(r.root.begin(), r.root.end(), frame.root.begin());
  return r.surface == frame.surface && r.display_flags == frame.display_flags && r.scale == frame.scale &&
         same_root && !frame.frame_items_want_frame && r.instance_count == frame.instance_count &&
         std::equal(r.instances.begin(), r.instances.end(), frame.instances.begin(), frame.instances.end());
}

}  // namespace kelp::windows::pacing
