/*
 * Moves and zooms a node's paint state so that its box lands beside its anchor. It finds the
 * anchor, takes the zoom of the anchor's ancestors, asks the layout library for a position and
 * then scales about a pivot on the box's edge facing the anchor. The anchor's drawn rect and its
 * parent's paint state come from this frame's arrays, so they must be stored before this call.
 */
#include "kelp/paint/build/anchor_step.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"
#include "kelp/el/motion_prop.h"
#include "kelp_layout/anchor/place.h"

namespace kelp::paint::build {

namespace {

// The zoom an anchored node takes from its anchor's ancestors, as they are drawn now:
// an ancestor whose scale is animated gives its current value.
float anchor_zoom(const AnchorInputs& in) {
  const std::function<std::optional<float>(std::uint32_t)> animated = [&in](std::uint32_t i) -> std::optional<float> {
    if (in.scene == nullptr) return std::nullopt;
    return in.scene->scalar(in.nodes[i].id, el::prop_id(el::MotionProp::element_scale));
  };
  return kelp_layout::anchor::effective_scale_animated(in.nodes, static_cast<std::uint32_t>(in.index), animated);
}

}  // namespace

bool place_anchored(const AnchorInputs& in, PaintState& st) {
  const auto anchor = kelp_layout::anchor::find_anchor(in.nodes, static_cast<std::uint32_t>(in.index));
  if (!anchor) return false;
  const auto& spec = in.nodes[in.index].visual_record()->anchor;
  // The translation below divides by s, so a zoom of zero or less is raised to 0.001.
  const float s = std::max(anchor_zoom(in), 0.001f);
  kelp_layout::anchor::Rect r;
  const DrawnRect& d = in.drawn[*anchor];
  // An all-zero drawn rect counts as not drawn, and the layout rect is used instead.
  if (!(d == DrawnRect{})) {
    r = {d.x, d.y, d.x + d.w, d.y + d.h};
  } else {
    r = in.nodes[*anchor].rect;
  }
  const float w = in.scene_rect[2] * s, h = in.scene_rect[3] * s;
  kelp_layout::anchor::AnchorSpec placed = spec;
  placed.gap = spec.gap * s;
  const auto p = kelp_layout::anchor::place(placed, r, w, h, in.window[0], in.window[1]);
  const bool vertical = spec.side <= kelp_layout::anchor::kBottom;
  const auto along = [&](float start, float size) {
    return spec.align == 0 ? start : spec.align == 1 ? (start + (start + size)) * 0.5f : start + size;
  };
  float px = 0, py = 0;
  if (vertical) {
    px = along(p.x, w);
    // Comparing centres shows which side the box took after any flip: an anchor from 10 to 30 and
    // a box at 34 with height 100 give 40 < 168, so the pivot is the top edge.
    py = r.y0 + r.y1 < 2 * p.y + h ? p.y : p.y + h;
  } else {
    py = along(p.y, h);
    px = r.x0 + r.x1 < 2 * p.x + w ? p.x : p.x + w;
  }
  st.layout_shift = {0, 0};
  st.snap_layer = 0;
  const float ox = in.scene_rect[0], oy = in.scene_rect[1];
  if (s != 1.0f) {
    // Scaling about the pivot must bring the corner to p. With p.x 100, px 150, s 0.5 and ox 0 the
    // shift is 50, and 150 + (50 - 150) * 0.5 is 100.
    st.translation = {(p.x - px) / s + px - ox, (p.y - py) / s + py - oy};
    st.zoom = s;
    st.zoom_origins = {px, py, px, py};
    const auto& parent = in.nodes[*anchor].parent;
    const ScaleMotion anchor_mode = parent ? in.states[*parent].scale_mode : ScaleMotion::still;
    st.scale_mode = std::max(st.scale_mode, anchor_mode);
    if (st.scale_mode != ScaleMotion::still) {
      st.base_zoom = 1;
      st.base_origin_pre = {0, 0};
      st.base_origin_post = {0, 0};
    } else {
      st.base_zoom = s;
      st.base_origin_pre = {px, py};
      st.base_origin_post = {px, py};
    }
  } else {
    st.translation = {p.x - ox, p.y - oy};
    st.zoom = 1;
    st.zoom_origins = {};
    st.base_zoom = 1;
    st.base_origin_pre = {0, 0};
    st.base_origin_post = {0, 0};
  }
  return true;
}

}  // namespace kelp::paint::build
