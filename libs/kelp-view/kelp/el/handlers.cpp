/*
 * Decides whether two handler tables can stand in for each other, comparing callables through
 * their own same() and flags, delays and thresholds by value. Handlers::same takes the tables by
 * pointer, reads a null one as the shared empty table, and leaves optional and separately held
 * parts to the small helpers before it. Those helpers keep one rule for absence: two absent parts
 * match, while an absent and a present one differ. A single difference makes the whole answer
 * false.
 */
#include "kelp/el/handlers.h"

namespace kelp::el {
namespace {

template <class Sig>
bool same_fn(const SharedFn<Sig>& a, const SharedFn<Sig>& b) {
  return a.same(b);
}

template <class F>
bool same_flagged(const std::optional<Flagged<F>>& a, const std::optional<Flagged<F>>& b) {
  if (!a || !b) return !a && !b;
  // The flag counts as much as the function: the same function registered with another flag is a
  // difference.
  return a->flag == b->flag && a->fn.same(b->fn);
}

bool same_number(const std::optional<float>& a, const std::optional<float>& b) {
  if (!a || !b) return !a && !b;
  // The comparison is exact, with no tolerance, and a NaN differs even from itself.
  return *a == *b;
}

bool same_gestures(const GestureHandlers* a, const GestureHandlers* b) {
  // With at least one pointer null, this is true only when both are. A null record therefore
  // differs from a present one with nothing set in it.
  if (a == nullptr || b == nullptr) return a == b;
  return a->extra_buttons == b->extra_buttons && a->on_wheel.same(b->on_wheel) && a->on_magnify.same(b->on_magnify) &&
         a->on_rotate.same(b->on_rotate) && a->on_smart_magnify.same(b->on_smart_magnify);
}

bool same_drops(const DropHandlers* a, const DropHandlers* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->on_drop_files.same(b->on_drop_files) && a->accepts_file.same(b->accepts_file) &&
         a->on_drop_hover.same(b->on_drop_hover) && a->on_drop_rejected.same(b->on_drop_rejected) &&
         a->on_drop_rejected_hover.same(b->on_drop_rejected_hover) && a->on_drop_move.same(b->on_drop_move);
}

bool same_far(const std::optional<FarFromEnd>& a, const std::optional<FarFromEnd>& b) {
  if (!a || !b) return !a && !b;
  // The same function with a threshold of 200 on one side and 300 on the other is a difference.
  return a->fn.same(b->fn) && a->threshold == b->threshold;
}

bool same_spellcheck(const std::optional<SpellcheckSetting>& a, const std::optional<SpellcheckSetting>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  return a->on == b->on && a->handler.same(b->handler);
}

bool same_held(const std::optional<HeldPressHandler>& a, const std::optional<HeldPressHandler>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  return a->delay == b->delay && a->fn.same(b->fn);
}

}  // namespace

const Handlers& Handlers::empty() {
  // Built on the first call and kept for the rest of the program, so the reference handed out
  // stays valid and callers share one table.
  static const Handlers table;
  return table;
}

bool Handlers::same(const Handlers* a, const Handlers* b) {
  // Comes before the dismissal test, so a table with on_dismiss set still matches itself, as do
  // two null pointers.
  if (a == b) return true;
  const Handlers& x = a != nullptr ? *a : empty();
  const Handlers& y = b != nullptr ? *b : empty();
  // A dismissable layer is never reused: its dismissal must reach this frame's handler.
  if (x.on_dismiss || y.on_dismiss) return false;
  // A field of the table left out of this chain would let two tables that differ in it pass as the
  // same, so a new field needs a term here. on_dismiss has none because both are known to be unset
  // by now.
  return same_flagged(x.on_window_key, y.on_window_key) && same_fn(x.on_window_focus, y.on_window_focus) &&
         same_flagged(x.tagged, y.tagged) && same_fn(x.on_press, y.on_press) &&
         same_fn(x.on_double_press, y.on_double_press) && same_fn(x.on_secondary_press, y.on_secondary_press) &&
         same_fn(x.on_hover, y.on_hover) && same_fn(x.on_hover_change, y.on_hover_change) &&
         x.hover_delays[0] == y.hover_delays[0] && x.hover_delays[1] == y.hover_delays[1] &&
         same_fn(x.on_pointer_move_local, y.on_pointer_move_local) &&
         same_gestures(x.gestures.get(), y.gestures.get()) && same_fn(x.on_drag, y.on_drag) &&
         same_fn(x.drag_out, y.drag_out) && same_number(x.drag_out_threshold, y.drag_out_threshold) &&
         same_fn(x.on_drag_start, y.on_drag_start) && same_fn(x.on_drag_end, y.on_drag_end) &&
         same_drops(x.drops.get(), y.drops.get()) && same_fn(x.on_at_end, y.on_at_end) &&
         same_fn(x.on_scroll, y.on_scroll) &&
         same_far(x.on_far_from_end, y.on_far_from_end) && same_fn(x.on_visible_rows, y.on_visible_rows) &&
         same_fn(x.on_layout_tx, y.on_layout_tx) && same_fn(x.on_layout, y.on_layout) &&
         same_fn(x.on_drawn_layout_tx, y.on_drawn_layout_tx) && same_fn(x.on_visible, y.on_visible) &&
         x.shared_object == y.shared_object && same_fn(x.further_first, y.further_first) &&
         same_fn(x.further_second, y.further_second) && same_fn(x.on_copy, y.on_copy) &&
         same_fn(x.on_selection_change, y.on_selection_change) &&
         x.cursor == y.cursor && same_number(x.last_number, y.last_number) &&
         same_flagged(x.on_paste, y.on_paste) && same_spellcheck(x.on_spellcheck_change, y.on_spellcheck_change) &&
         same_held(x.on_held_press, y.on_held_press);
}

}  // namespace kelp::el
