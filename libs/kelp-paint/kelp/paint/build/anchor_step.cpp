#include "kelp/paint/build/anchor_step.h"

#include <algorithm>

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"
#include "kelp_layout/anchor/place.h"

namespace kelp::paint::build {

namespace {

std::optional<std::size_t> find_anchor(std::span<const commit::FlatNode> nodes, std::size_t index) {
  const auto& key = nodes[index].anchor_key();
  if (!key || index == 0) return std::nullopt;
  for (std::size_t a = 0; a < index; ++a) {
    if (nodes[a].key && *nodes[a].key == *key) return a;
  }
  return std::nullopt;
}

}  // namespace

float anchor_zoom(std::span<const commit::FlatNode> nodes, std::size_t index) {
  const commit::FlatNode& n = nodes[index];
  const auto* v = n.visual_record();
  if (!v || (v->anchor.keep_own_scale != 0) || n.scale != 1.0f) return 1.0f;
  const auto anchor = find_anchor(nodes, index);
  if (!anchor) return 1.0f;
  float s = 1.0f;
  for (auto at = nodes[*anchor].parent; at; at = nodes[*at].parent) {
    s *= nodes[*at].scale;
    if (nodes[*at].anchor_key()) {
      s *= anchor_zoom(nodes, *at);
      break;
    }
  }
  return s;
}

bool place_anchored(const AnchorInputs& in, PaintState& st) {
  const auto anchor = find_anchor(in.nodes, in.index);
  if (!anchor) return false;
  const auto& spec = in.nodes[in.index].visual_record()->anchor;
  const float s = std::max(anchor_zoom(in.nodes, in.index), 0.001f);
  kelp_layout::anchor::Rect r;
  const DrawnRect& d = in.drawn[*anchor];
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
    py = r.y0 + r.y1 < 2 * p.y + h ? p.y : p.y + h;
  } else {
    py = along(p.y, h);
    px = r.x0 + r.x1 < 2 * p.x + w ? p.x : p.x + w;
  }
  st.layout_shift = {0, 0};
  st.snap_layer = 0;
  const float ox = in.scene_rect[0], oy = in.scene_rect[1];
  if (s != 1.0f) {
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
