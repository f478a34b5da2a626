// A viewport's scroll report: the bar's geometry follows the metrics; the
// thumb slides only while the bar is seen and the content's length changes,
// and jumps when the user scrolls; visibility follows the window's mode.

#include <cmath>

#include "kelp_kit/scroll_bar/scroll_bar_handlers.h"

namespace kelp_kit {
namespace {

// A length change opens a window in which later changes slide too.
constexpr double kAnimationWindow = 0.5;
// Opacity uses the first lane only.
constexpr Lanes kBarShown{1, 0, 0, 0};
constexpr Lanes kBarHidden{0, 0, 0, 0};

struct ScrollReportChange {
  bool size_changed;    // the viewport's height
  bool length_changed;  // the content's, at an unchanged height
  bool max_moved;       // the largest offset, by more than half a point
};

// Places the slot and sets the thumb's length, sliding or at once. A length change at 10.0 seconds
// while the bar is seen keeps the window open until 10.5: a report at 10.3 still slides without
// extending it, and one at 10.6 jumps.
void report_thumb(ScrollBarState& s, const BarGeometry& g, const ScrollReportChange& c, const kelp::el::ScrollReport& r) {
  const double now = r.time;
  const bool visible_now = (s.phase == ScrollPhase::AutoHiding && s.fade_deadline > now) || s.phase == ScrollPhase::Always;
  const bool jump = r.scrolled || r.instant || !g.shows || c.size_changed;
  const bool window_open = s.animation_end > now;
  const bool animates = !jump && visible_now && (c.length_changed || window_open);
  if (animates && c.length_changed) s.animation_end = now + kAnimationWindow;
  bool forced = false;
  // A jump inside the window closes it and forces the length to be written, so a slide already
  // under way is cut short even if the length reads as equal below.
  if (window_open && !animates) {
    s.animation_end = kNoDeadline;
    forced = true;
  }
  if (animates) {
    live_set(*s.slot, g.slot);
  } else {
    live_set_at_once(*s.slot, g.slot);
  }
  const float current_length = s.thumb->read().first[3];
  if (!forced && current_length == g.slot[3]) return;
  const Lanes thumb = thumb_rect(s.style_or_fallback(), g.slot[3], s.wide());
  if (animates) {
    live_set(*s.thumb, thumb);
  } else {
    live_set_at_once(*s.thumb, thumb);
  }
}

void hide_bar_at_once(ScrollBarState& s) {
  live_set_at_once(*s.opacity, kBarHidden);
  s.fade_deadline = kNoDeadline;
}

// Picks the fade from the phase before this report. With an idle delay of 1 second, a user scroll
// at 10 seconds gives a deadline of 11.35.
void auto_hiding_report(ScrollBarState& s, ScrollPhase previous, const ScrollReportChange& c,
                            const kelp::el::ScrollReport& r) {
  const double now = r.time;
  const double idle_end = now + s.style_or_fallback().idle_delay + 0.35;
  s.phase = ScrollPhase::AutoHiding;
  // A held or hovered bar stays shown whatever phase it came from.
  if (s.pressed || s.in_zone) {
    live_set(*s.opacity, kBarShown);
    s.fade_deadline = kHeldVisible;
    return;
  }
  const bool user_scroll = r.scrolled && !r.instant;
  switch (previous) {
    case ScrollPhase::AutoHiding:
      if (user_scroll) return scroll_bar_reveal(s, idle_end);
      // An instant change does not bring a hidden bar back.
      if (r.instant && (r.scrolled || c.max_moved || c.size_changed) && s.fade_deadline > now) {
        scroll_bar_reveal(s, idle_end);
      }
      // Other reports leave the opacity alone: a running fade goes on and a hidden bar stays
      // hidden.
      return;
    case ScrollPhase::Always:
      if (user_scroll) return scroll_bar_reveal(s, idle_end);
      if (r.instant) return hide_bar_at_once(s);
      live_set(*s.opacity, kBarHidden);
      s.fade_deadline = kNoDeadline;
      return;
    case ScrollPhase::New:
    case ScrollPhase::Inactive:
      if (user_scroll) return scroll_bar_reveal(s, idle_end);
      return hide_bar_at_once(s);
  }
}

// Keeps the old phase before any branch overwrites it, since the way in depends on where the bar
// came from.
void report_visibility(ScrollBarState& s, const BarGeometry& g, const ScrollReportChange& c,
                      const kelp::el::ScrollReport& r, bool auto_hide) {
  const ScrollPhase previous = s.phase;
  if (!g.shows) {
    live_set_at_once(*s.opacity, kBarShown);
    s.fade_deadline = kNoDeadline;
    // Once the content overflows again, an auto-hiding bar starts as if new: hidden, unless the
    // user scrolled.
    s.phase = ScrollPhase::Inactive;
    return;
  }
  if (!auto_hide) {
    if (previous == ScrollPhase::AutoHiding && !r.instant) {
      live_set(*s.opacity, kBarShown);
    } else if (previous != ScrollPhase::Always) {
      live_set_at_once(*s.opacity, kBarShown);
    }
    s.phase = ScrollPhase::Always;
    s.fade_deadline = kNoDeadline;
    return;
  }
  auto_hiding_report(s, previous, c, r);
}

}  // namespace

// The caller gives the deadline because reports count from their own time, while pointer and drag
// code count from the last activity. Later reports compare it with their time to tell whether the
// bar is still seen.
void scroll_bar_reveal(ScrollBarState& s, double deadline) {
  live_pulse(*s.opacity, kBarShown, kBarHidden, s.style_or_fallback().idle_delay);
  s.fade_deadline = deadline;
}

void scroll_bar_report(ScrollBarState& s, const kelp::el::ScrollReport& r, bool auto_hide) {
  // Read before the metrics are replaced, or no change could be detected.
  const float previous_max = s.metrics.max_y;
  const float previous_height = s.metrics.viewport_height;
  s.metrics = r.metrics;
  s.metrics.viewport_width = r.metrics.shown_width;
  s.metrics.viewport_height = r.metrics.shown_height;
  s.last_activity = r.time;
  const BarGeometry g = s.geometry();
  live_set(*s.track, g.track);
  const bool size_changed = std::fabs(previous_height - s.metrics.viewport_height) > 0.5f;
  const bool max_moved = std::fabs(previous_max - s.metrics.max_y) > 0.5f;
  // A height change rules out a length change: going from height 200 to 180 while the largest
  // offset goes from 200 to 220 counts as a resize, so the thumb jumps.
  const ScrollReportChange c{.size_changed = size_changed, .length_changed = !size_changed && max_moved, .max_moved = max_moved};
  // Must run before the visibility step, because it judges whether the bar is seen by the phase
  // and deadline that step overwrites.
  report_thumb(s, g, c, r);
  report_visibility(s, g, c, r, auto_hide);
}

}  // namespace kelp_kit
