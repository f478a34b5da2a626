#include "kelp/runtime/motion/clear_color.h"

#include <cmath>

#include "kelp/commit/node_paint.h"
#include "kelp/el/motion_prop.h"
#include "kelp_motion/color.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::runtime::motion {

kelp_motion::Color window_clear_color(const ClearInputs& in) {
  if (in.frameless) return {0, 0, 0, 0};
  std::size_t root = 0;
  if (in.playground_root) {
    root = *in.playground_root;
  } else if (!in.nodes.empty() && in.nodes[0].key && *in.nodes[0].key == "kelp-frame") {
    root = 1;
  }
  if (root >= in.nodes.size()) return {0, 0, 0, 1};
  const FlatNode& n = in.nodes[root];
  kelp_motion::Color c = paint_of(n).background;
  if (in.store.is_running(n.id, el::prop_id(el::MotionProp::fill))) {
    if (auto t = in.store.find(n.id, el::prop_id(el::MotionProp::fill)); t && in.store.lane_count(*t) >= 4) {
      const auto lanes = in.store.lane_values().subspan(in.store.first_lane(*t), 4);
      c = kelp_motion::color::from_oklab_linear(lanes);
    }
  }
  if (in.srgb_blend) {
    c.r = kelp_motion::color::encode_srgb(c.r);
    c.g = kelp_motion::color::encode_srgb(c.g);
    c.b = kelp_motion::color::encode_srgb(c.b);
  }
  c.a = 1.0f;
  return c;
}

}  // namespace kelp::runtime::motion

namespace kelp::runtime::paint {

bool subtree_in_motion(std::size_t& cursor, std::span<const kelp::runtime::motion::FlatNode> nodes,
                       std::string_view p, const kelp_motion::Store& store,
                       const kelp::runtime::motion::Followers& followers,
                       const kelp::runtime::motion::ScrollStates& scroll_states) {
  while (cursor < nodes.size()) {
    const auto& n = nodes[cursor++];
    const std::string_view k = n.key_path;
    const bool inside = k == p || (k.size() > p.size() && k.starts_with(p) && k[p.size()] == '/');
    if (!inside) continue;
    if (store.is_running(n.id, kelp_motion::prop::Frame) || store.is_running(n.id, kelp_motion::prop::Travel)) {
      return true;
    }
    if (auto it = followers.find(n.id); it != followers.end()) {
      const auto& f = it->second;
      if (std::fabs(f.value - f.target) > 0.0078125f || std::fabs(f.velocity) > 0.5f || f.gap > 0.01f) return true;
    }
    if (auto it = scroll_states.find(n.id); it != scroll_states.end()) {
      if (it->second.amount > 0.0f || it->second.moving) return true;
    }
  }
  return false;
}

}  // namespace kelp::runtime::paint
