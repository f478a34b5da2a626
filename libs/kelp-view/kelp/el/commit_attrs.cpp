// Builders of the attributes the commit and the motion of a node read.

#include "kelp/el/el.h"

#include <cmath>

namespace kelp::el {

// Like the other builders here, this runs on an rvalue, changes the element in place and moves it
// out, so a chain of calls makes no copies and the source must not be used afterwards.
El El::shared_children(Rc<SharedChildren> children) && {
  // The other builders in this file leave the memo alone.
  drop_memo();
  shared_children_ = std::move(children);
  return std::move(*this);
}

El El::hidden(bool on) && {
  flags_.hidden = on;
  return std::move(*this);
}

El El::inert(bool on) && {
  flags_.inert = on;
  return std::move(*this);
}

El El::instant(bool on) && {
  flags_.instant = on;
  return std::move(*this);
}

El El::selection_scope(bool on) && {
  flags_.selection_scope = on;
  return std::move(*this);
}

El El::ime_target(bool on) && {
  flags_.ime_target = on;
  return std::move(*this);
}

El El::spring(float duration, float bounce) && {
  rare_mut().spring = Spring{duration, bounce};
  return std::move(*this);
}

El El::scroll(ScrollKind kind, ScrollAxes axes) && {
  VisualRecord& v = visual_mut();
  v.scroll_kind = kind;
  v.scroll_axes = axes;
  return std::move(*this);
}

El El::reveal_margin(float points) && {
  visual_mut().values.reveal_margin = points;
  return std::move(*this);
}

El El::publish_rect(std::shared_ptr<runtime::live::Live<runtime::live::Lanes>> cell) && {
  // The element shares ownership of the cell with the caller.
  visual_mut().rect_out = std::move(cell);
  return std::move(*this);
}

El El::scroll_anchoring(bool on) && {
  visual_mut().values.scroll_anchoring = on ? 1 : 0;
  return std::move(*this);
}

El El::scroll_edges(float size, float distance) && {
  // Replaces the whole value, so a field not named here returns to its default even if the other
  // overload set it earlier.
  visual_mut().scroll_edges = {.size = size, .distance = distance};
  return std::move(*this);
}

El El::scroll_edges(ScrollEdges edges) && {
  visual_mut().scroll_edges = edges;
  return std::move(*this);
}

El El::anchored(kelp_layout::anchor::AnchorSpec spec) && {
  visual_mut().anchor = std::move(spec);
  return std::move(*this);
}

El El::matched_id(std::string id) && {
  // Each call makes a new string, so elements already holding the old one are unaffected.
  visual_mut().matched_id = Rc<std::string>::make(std::move(id));
  return std::move(*this);
}

El El::loop(kelp_motion::LoopSpec spec) && {
  visual_mut().loop = std::move(spec);
  return std::move(*this);
}

El El::loop_rate(float rate) && {
  // Kept in the element itself, as are the scale and fill weight below, without going through
  // visual_mut().
  loop_rate_ = rate;
  return std::move(*this);
}

El El::scale(float scale) && {
  scale_ = scale;
  return std::move(*this);
}

El El::follow(FollowSpec spec) && {
  visual_mut().follow = spec;
  return std::move(*this);
}

El El::travel_springs(TravelSprings springs) && {
  visual_mut().travel_springs = springs;
  return std::move(*this);
}

El El::fill(float weight) && {
  fill_weight_ = weight;
  return std::move(*this);
}

El El::virtualize(float estimated_row_extent) && {
  flags_.virtualize = true;
  // At least 1: an estimate of 0, -5 or NaN becomes 1 (fmax returns the operand that is a number),
  // while 24 stays 24.
  rare_mut().estimated_row_extent = std::fmax(estimated_row_extent, 1.0f);
  // Overwrites whatever an earlier call left in expand_.
  expand_ = 1;
  return std::move(*this);
}

El El::growth(GrowthSpec spec) && {
  rare_mut().growth = spec;
  return std::move(*this);
}

El El::rows_version(std::uint64_t version) && {
  rare_mut().rows_version = version;
  return std::move(*this);
}

}  // namespace kelp::el
