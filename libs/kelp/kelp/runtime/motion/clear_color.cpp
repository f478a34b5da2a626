#include "kelp/runtime/motion/clear_color.h"

#include <cmath>

#include "kelp/commit/node_paint.h"
#include "kelp/el/motion_prop.h"
#include "kelp/input/scroll_x/step.h"
#include "kelp/input/scroll_y/step.h"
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
namespace {

bool in_subtree(std::string_view path, std::string_view root) {
  return path == root || (path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/');
}

// The complement of the follower step's own settle rule.
bool follower_moves(const kelp::runtime::scroll::ScrollFollower& f) {
  return std::fabs(f.value - f.target) > 0.0078125f || std::fabs(f.velocity) > 0.5f || f.level > 0.01f;
}

// What the scroll step reads before it treats a container as idle: a spring or fling
// on either axis, the settle gap still closing, or input that moved it.
bool container_moves(const kelp::commit::ScrollState& s) {
  return kelp::input::scroll_x::moving(s.x) || kelp::input::scroll_y::moving(s) || s.gap.value() > 0.0f || s.moving;
}

bool node_moves(const kelp::runtime::motion::FlatNode& n, const kelp_motion::Store& store,
                const kelp::commit::apply::motion::RowFollowers& followers,
                const kelp::commit::ScrollStates& scroll_states) {
  if (store.is_running(n.id, kelp_motion::prop::Frame) || store.is_running(n.id, kelp_motion::prop::Travel)) {
    return true;
  }
  if (const auto f = followers.find(n.id); f != followers.end() && follower_moves(f->second)) return true;
  const auto s = scroll_states.find(n.id);
  return s != scroll_states.end() && container_moves(s->second);
}

}  // namespace

bool subtree_in_motion(std::size_t& cursor, std::span<const kelp::runtime::motion::FlatNode> nodes,
                       std::string_view key_path, const kelp_motion::Store& store,
                       const kelp::commit::apply::motion::RowFollowers& followers,
                       const kelp::commit::ScrollStates& scroll_states) {
  while (cursor < nodes.size()) {
    const kelp::runtime::motion::FlatNode& n = nodes[cursor++];
    if (in_subtree(n.key_path, key_path) && node_moves(n, store, followers, scroll_states)) return true;
  }
  return false;
}

}  // namespace kelp::runtime::paint
