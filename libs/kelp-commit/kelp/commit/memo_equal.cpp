/*
 * Decides whether a freshly built element matches its memoised one closely enough for try_reuse to
 * take over the old nodes. same_element checks structure, texts, style, paint, handlers and the
 * visual record in turn and stops at the first difference, leaning on node_props_eq, same_visual
 * and the small helpers above them. A needless "different" costs a rebuild, while a wrong "equal"
 * would leave old nodes standing for changed content. A field added to one of the records compared
 * here therefore has to join its comparison.
 */
#include "kelp/commit/memo_equal.h"

#include "kelp/el/paint.h"

namespace kelp::commit {
namespace {

// Two empty handles are equal and one empty handle differs from any record; settling that first
// keeps the value comparison from dereferencing an empty one.
template <class T>
bool same_rc(const el::Rc<T>& a, const el::Rc<T>& b) {
  if (!a || !b) return !a && !b;
  return a.same_record(b) || *a == *b;
}

// For records where equal contents are not enough: a second record with the same contents counts
// as different.
template <class T>
bool same_identity(const el::Rc<T>& a, const el::Rc<T>& b) {
  return a.same_record(b);
}

// An absent spring differs from a present one, whatever values that one holds.
bool same_spring(const std::optional<el::Spring>& a, const std::optional<el::Spring>& b) {
  if (!a || !b) return !a && !b;
  return a->duration == b->duration && a->bounce == b->bounce;
}

bool same_look(const kelp_motion::Look& a, const kelp_motion::Look& b) {
  return a.reveal_feather == b.reveal_feather && a.reveal_edge == b.reveal_edge && a.opacity == b.opacity &&
         a.scale == b.scale && a.anchor == b.anchor && a.offset == b.offset && a.blur == b.blur && a.fade == b.fade &&
         a.wide == b.wide;
}

// Takes plain pointers so that optionals, shared handles and an element's own presence can all use
// it. With a null on either side, a == b holds only when both are null.
bool same_presence(const kelp_motion::PresenceSpec* a, const kelp_motion::PresenceSpec* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->enter_duration == b->enter_duration && a->enter_bounce == b->enter_bounce &&
         a->exit_duration == b->exit_duration && a->exit_bounce == b->exit_bounce && same_look(a->enter, b->enter) &&
         same_look(a->exit, b->exit) && a->exit_flag == b->exit_flag;
}

bool same_spec(const std::optional<kelp_motion::MotionSpec>& a, const std::optional<kelp_motion::MotionSpec>& b) {
  if (!a || !b) return !a && !b;
  return kelp_motion::MotionSpec::same(*a, *b);
}

// Fields are joined one by one, so a change in a field missing from this chain would pass as
// equal. The optional child exit goes in as a pointer, null when absent, to share same_presence.
bool same_decoration(const el::Decoration& a, const el::Decoration& b) {
  return a.shadows == b.shadows && a.gradient == b.gradient && same_rc(a.shape, b.shape) && a.icon == b.icon &&
         a.icon_tint == b.icon_tint && a.border_dash == b.border_dash && a.per_side == b.per_side &&
         a.side_widths == b.side_widths && a.point == b.point && a.border_in_layout == b.border_in_layout &&
         a.tint_set == b.tint_set && a.image == b.image && a.fill_gradient == b.fill_gradient &&
         a.edge_fade == b.edge_fade && a.clip == b.clip && a.clip_radius == b.clip_radius &&
         a.clip_radii == b.clip_radii && a.bottom_border_color == b.bottom_border_color &&
         a.icon_turn == b.icon_turn && a.backdrop_blur == b.backdrop_blur && a.outline == b.outline &&
         a.effect == b.effect && a.video == b.video && a.help == b.help && a.help_above == b.help_above &&
         a.cache_root == b.cache_root && a.group_fade == b.group_fade && a.material == b.material &&
         a.landing_hold == b.landing_hold && a.top_layer == b.top_layer && a.cutout == b.cutout && a.pair == b.pair && same_spec(a.offset_motion, b.offset_motion) &&
         same_spec(a.scale_motion, b.scale_motion) && same_spec(a.rotation_motion, b.rotation_motion) &&
         same_spec(a.blur_motion, b.blur_motion) && a.group_rest == b.group_rest && a.entry_delay == b.entry_delay &&
         a.floating_layer == b.floating_layer && a.travel_unscaled == b.travel_unscaled &&
         same_presence(a.child_exit ? &*a.child_exit : nullptr, b.child_exit ? &*b.child_exit : nullptr);
}

// Order counts: the same two bindings swapped are different. The size check also keeps b[i] in
// range.
bool same_bindings(const std::vector<el::Binding>& a, const std::vector<el::Binding>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].source != b[i].source || a[i].kind != b[i].kind || a[i].spring != b[i].spring ||
        a[i].second_spring != b[i].second_spring)
      return false;
  }
  return true;
}

// Loop curves carry easing tables and key frames without an equality of
// their own: an element with a loop is always built again.
bool same_loop(const std::optional<kelp_motion::LoopSpec>& a, const std::optional<kelp_motion::LoopSpec>& b) {
  // Two loops give false even when they are identical, which makes same_visual fail for the
  // records that hold them.
  return !a && !b;
}

// Follows same_rc, with MotionSpec::same in place of the equality operator.
bool same_motion(const el::Rc<kelp_motion::MotionSpec>& a, const el::Rc<kelp_motion::MotionSpec>& b) {
  if (!a || !b) return !a && !b;
  return a.same_record(b) || kelp_motion::MotionSpec::same(*a, *b);
}

bool same_presence_rc(const el::Rc<kelp_motion::PresenceSpec>& a, const el::Rc<kelp_motion::PresenceSpec>& b) {
  // No null check is needed before this, since same_presence accepts null pointers.
  return a.same_record(b) || same_presence(a.get(), b.get());
}

bool same_anchor(const kelp_layout::anchor::AnchorSpec& a, const kelp_layout::anchor::AnchorSpec& b) {
  return a.key == b.key && a.gap == b.gap && a.size_limit == b.size_limit && a.keep_own_scale == b.keep_own_scale &&
         a.snap == b.snap && a.align == b.align && a.side == b.side;
}

bool same_pre_fill(const std::optional<el::PreFill>& a, const std::optional<el::PreFill>& b) {
  if (!a || !b) return !a && !b;
  return a->weight == b->weight && a->style.equals(b->style);
}

// A record whose two springs are both absent still differs from no record at all.
bool same_travel(const std::optional<el::TravelSprings>& a, const std::optional<el::TravelSprings>& b) {
  if (!a || !b) return !a && !b;
  return same_spring(a->position, b->position) && same_spring(a->size, b->size);
}

}  // namespace

bool node_props_eq(const el::PaintProps& a, const el::PaintProps& b) {
  // The inline fields come first, so the longer decoration comparison runs only when they all
  // match.
  if (!(a.background == b.background && a.border_color == b.border_color && a.further_colors == b.further_colors &&
        a.radii == b.radii && a.border_width == b.border_width && a.opacity == b.opacity && a.factors == b.factors &&
        a.blur == b.blur && a.offset == b.offset && a.rotation == b.rotation && a.trailing == b.trailing)) {
    return false;
  }
  const el::Decoration* da = a.decoration.get();
  const el::Decoration* db = b.decoration.get();
  // A node with a decoration never equals one without, even if that decoration holds nothing but
  // defaults.
  if (da == nullptr || db == nullptr) return da == db;
  return da == db || same_decoration(*da, *db);
}

namespace memo_reuse {

// The text layout is matched by identity alone, so a layout made anew differs even for the same
// text. Most other shared records get a second chance by value.
bool same_visual(const el::VisualRecord& a, const el::VisualRecord& b) {
  return same_identity(a.text_layout, b.text_layout) && same_spring(a.spring_spec, b.spring_spec) &&
         same_rc(a.matched_id, b.matched_id) && same_spring(a.matched_spring, b.matched_spring) &&
         a.scene_label == b.scene_label && a.inherited_scene_labels == b.inherited_scene_labels &&
         same_bindings(a.paint_tracks, b.paint_tracks) && a.rect_out == b.rect_out && a.label == b.label &&
         same_anchor(a.anchor, b.anchor) &&
         a.second_text == b.second_text && a.access == b.access && a.image_aspect == b.image_aspect &&
         same_loop(a.loop, b.loop) && same_motion(a.prop_motion, b.prop_motion) &&
         same_presence_rc(a.presence_look, b.presence_look) && same_rc(a.sticky, b.sticky) && a.follow == b.follow &&
         same_pre_fill(a.pre_fill, b.pre_fill) && same_travel(a.travel_springs, b.travel_springs) &&
         a.growth == b.growth && a.values == b.values && a.flags == b.flags && a.scroll_kind == b.scroll_kind &&
         a.scroll_axes == b.scroll_axes && a.last_byte == b.last_byte &&
         a.paints_early == b.paints_early && a.scroll_edges == b.scroll_edges;
}

namespace {

// The flags apart from the per-row one, which the commit sets on a row after it
// is built (whether the row enters quietly) and carries to the row's first node.
bool same_flags(el::ElFlags a, el::ElFlags b) {
  // Both flags are copies, so clearing them leaves the elements untouched. Nothing is lost by
  // ignoring the difference: try_reuse hands the new element's quiet_entry to the first node it
  // takes over.
  a.quiet_entry = b.quiet_entry = false;
  return a == b;
}

}  // namespace

bool same_element(const el::El& e, const el::El& m) {
  // Own children and edit states are refused outright because nothing below compares them.
  if (!e.children().empty() || !m.children().empty() || e.edit() != nullptr || m.edit() != nullptr) return false;
  // Shared children are matched by record, not walked: a list built again with equal children
  // counts as changed.
  if (!e.shared_children().same_record(m.shared_children())) return false;
  if (!e.text_record().same_record(m.text_record()) || !e.control_record().same_record(m.control_record())) {
    return false;
  }
  if (e.role() != m.role() || e.key() != m.key() || e.label() != m.label() || e.further_texts() != m.further_texts()) {
    return false;
  }
  // One full style on either side calls for the full comparison; the compact fields suffice only
  // when neither has one.
  const bool styles_equal = (e.style().has_full() || m.style().has_full()) ? e.style().equals(m.style())
                                                                           : e.style().compact_fields_equal(m.style());
  if (!styles_equal || !node_props_eq(e.paint(), m.paint())) return false;
  // Handlers held in different records may still match, so a differing address leads to
  // Handlers::same instead of a refusal.
  if (!e.handlers_record().same_record(m.handlers_record()) &&
      !el::Handlers::same(e.handlers_record().get(), m.handlers_record().get())) {
    return false;
  }
  const el::VisualRecord* va = e.visual();
  const el::VisualRecord* vb = m.visual();
  // One missing record is a difference, two missing ones are not, and a record shared by both
  // sides skips the field walk.
  if ((va == nullptr) != (vb == nullptr) || (va != nullptr && va != vb && !same_visual(*va, *vb))) return false;
  // Virtual rows must be the same record as well as have the same rows_version; an unchanged
  // version doesn't make up for a new record.
  return same_flags(e.flags(), m.flags()) && same_spring(e.spring(), m.spring()) && e.rows_version() == m.rows_version() &&
         e.growth() == m.growth() && e.fill_weight() == m.fill_weight() && e.scale() == m.scale() &&
         e.loop_rate() == m.loop_rate() && same_presence(e.presence(), m.presence()) &&
         same_bindings(e.bindings(), m.bindings()) && e.virtual_rows().same_record(m.virtual_rows()) &&
         e.estimated_row_extent() == m.estimated_row_extent() && e.secure() == m.secure() &&
         e.disabled() == m.disabled() && e.expand() == m.expand();
}

}  // namespace memo_reuse
}  // namespace kelp::commit
