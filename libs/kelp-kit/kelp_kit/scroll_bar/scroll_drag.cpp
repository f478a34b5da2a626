// Dragging on the bar: the thumb follows the pointer from where it was
// grabbed; a press on the track pages towards the pointer, once at the press,
// then repeatedly while held, until the thumb arrives under the pointer.

#include <algorithm>
#include <utility>

#include "kelp_kit/scroll_bar/scroll_bar_handlers.h"

namespace kelp_kit {
namespace {

using kelp::el::DragPhase;
using kelp::el::DragRecord;
using kelp::runtime::Tx;

// A held track press waits 0.3 seconds before its second page, then pages every 0.06 seconds.
constexpr kelp::runtime::WakeAfter kFirstPageRepeat{.seconds = 0, .nanos = 300'000'000};
constexpr kelp::runtime::WakeAfter kNextPageRepeat{.seconds = 0, .nanos = 60'000'000};

// Ends either kind of drag. The new fade deadline counts from the last scroll report, not from the
// release.
void drag_release(ScrollBarState& s) {
  s.page_direction = 0;
  if (!s.pressed) return;
  s.pressed = false;
  scroll_bar_restyle_thumb(s);
  if (s.phase == ScrollPhase::AutoHiding && !s.in_zone) {
    scroll_bar_reveal(s, s.last_activity + s.style_or_fallback().idle_delay + 0.35);
  }
}

// `d.scratch` holds how far below the thumb's top it was grabbed. With 150 points of room, a
// largest offset of 300 and a grab at 10, a pointer at 85 scrolls to (85 - 10) / 150 * 300 = 150.
// Without room the offset stays, which also avoids dividing by zero.
void drag_follow_pointer(ScrollBarState& s, const DragRecord& d, Tx& tx, const ScrollDragTarget& target) {
  const BarGeometry g = s.geometry();
  const float room = g.track_length - g.thumb_length;
  const float max = s.metrics.max_y;
  const float y = room > 0 ? std::clamp((d.local.y - d.scratch) / room * max, 0.0f, max) : s.metrics.offset_y;
  tx.scroll_to_key({.key = target.key_path, .x = s.metrics.offset_x, .y = y});
}

void drag_keep_paging(ScrollBarState& s, const DragRecord& d, Tx& tx, const ScrollDragTarget& target) {
  // Only the timed replays page; ordinary pointer moves during a track press do nothing.
  if (!tx.input.drag_replay) return;
  // Asked for before the arrival check, so paging resumes if the pointer moves further on in the
  // same direction.
  tx.input.drag_repeat = kNextPageRepeat;
  const BarGeometry g = s.geometry();
  const float y = d.local.y;
  const bool short_of_pointer = (s.page_direction < 0 && y < g.thumb_position) ||
                                (s.page_direction > 0 && y > g.thumb_position + g.thumb_length);
  if (short_of_pointer) tx.page(target.key_path, s.page_direction);
}

void drag_start_on_bar(ScrollBarState& s, DragRecord& d, Tx& tx, const ScrollDragTarget& target) {
  s.pressed = true;
  if (s.phase == ScrollPhase::AutoHiding) {
    live_set(*s.opacity, {1, 0, 0, 0});
    s.fade_deadline = kHeldVisible;
  }
  scroll_bar_restyle_thumb(s);
  const BarGeometry g = s.geometry();
  const float y = d.local.y;
  if (g.thumb_position <= y && y <= g.thumb_position + g.thumb_length) {
    d.scratch = y - g.thumb_position;
    return drag_follow_pointer(s, d, tx, target);
  }
  // No modifier inverts the track preference here.
  if (target.track_jumps) {
    d.scratch = g.thumb_length / 2;
    return drag_follow_pointer(s, d, tx, target);
  }
  // The thumb itself was ruled out above, so at or past its start means beyond its end.
  s.page_direction = y >= g.thumb_position ? 1 : -1;
  tx.page(target.key_path, s.page_direction);
  tx.input.drag_repeat = kFirstPageRepeat;
}

}  // namespace

void scroll_bar_drag(ScrollBarState& s, DragRecord& d, Tx& tx, const ScrollDragTarget& target) {
  const BarGeometry g = s.geometry();
  // The content can stop overflowing in the middle of a drag, so the press is dropped here without
  // waiting for the end phase.
  if (s.metrics.max_y <= 0.5f || g.track_length < s.style_or_fallback().min_thumb) {
    s.page_direction = 0;
    if (std::exchange(s.pressed, false)) scroll_bar_restyle_thumb(s);
    return;
  }
  switch (d.phase) {
    case DragPhase::start: return drag_start_on_bar(s, d, tx, target);
    case DragPhase::end: return drag_release(s);
    default:
      // A direction is set only by a press that pages, so it tells a held track press from a thumb
      // drag.
      if (s.page_direction != 0) return drag_keep_paging(s, d, tx, target);
      return drag_follow_pointer(s, d, tx, target);
  }
}

}  // namespace kelp_kit
