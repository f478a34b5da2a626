#include "kelp/motion_gate/record/runtime_elements.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "kelp/commit/apply/motion/scene_motion.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/motion_prop.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/reads/tooling_elements.h"
#include "kelp/runtime/runtime.h"
#include "kelp_motion/store/queries.h"

namespace kelp::motion_gate {
namespace {

// The snapshot's reason bit of a text in flight.
constexpr std::uint32_t kTextFlightReason = 1u << 7;

Box box_of(const el::Rect& r) { return {r.x, r.y, r.width, r.height}; }

// Scroll containers whose scroll state moves or springs now.
std::unordered_set<commit::NodeId> active_scrolls(const runtime::Runtime& rt) {
  std::unordered_set<commit::NodeId> out;
  const runtime::virtual_window::Scrolls* scrolls = rt.services.commit ? rt.services.commit->scroll_states() : nullptr;
  if (scrolls == nullptr) return out;
  for (const auto& [id, s] : *scrolls)
    if (s.moving || s.animating) out.insert(id);
  return out;
}

bool unsettled(const runtime::scroll::ScrollFollower& f) {
  return std::fabs(f.value - f.target) > 1.0f / 128 || std::fabs(f.velocity) > 0.5f;
}

// Nodes whose scroll follower has not settled: the rows of following stacks that still
// chase their extents, and scroll containers whose settle gap still closes.
std::unordered_set<commit::NodeId> unsettled_followers(const runtime::Runtime& rt) {
  std::unordered_set<commit::NodeId> out;
  const runtime::virtual_window::Scrolls* scrolls = rt.services.commit ? rt.services.commit->scroll_states() : nullptr;
  if (scrolls)
    for (const auto& [id, s] : *scrolls)
      if (s.gap.value() > 0.01f || unsettled(s.gap.follower)) out.insert(id);
  const auto* driver = dynamic_cast<const runtime::commit_driver::Driver*>(rt.services.commit.get());
  const auto* motion = driver ? dynamic_cast<const commit::apply::motion::SceneMotion*>(&driver->motion()) : nullptr;
  if (motion)
    for (const auto& [id, f] : motion->row_followers())
      if (unsettled(f)) out.insert(id);
  return out;
}

bool at_or_under(const runtime::Runtime& rt, std::optional<std::uint32_t> node,
                 const std::unordered_set<commit::NodeId>& ids) {
  if (ids.empty()) return false;
  for (std::optional<std::uint32_t> k = node; k && *k < rt.nodes.size(); k = rt.nodes[*k].parent)
    if (ids.contains(rt.nodes[*k].id)) return true;
  return false;
}

// Some motion of the node runs now. The snapshot's reason bits also count tracks that have
// come to rest, which would hide every later step of an element that once moved.
bool in_motion(const runtime::Runtime& rt, std::optional<std::uint32_t> node, bool loops) {
  if (loops) return true;
  if (!rt.motion || !node || *node >= rt.nodes.size()) return false;
  return kelp_motion::node_in_motion(rt.motion->store, rt.loops, rt.reduced_motion, rt.nodes[*node].id,
                                     el::moving_props());
}

// How far the element's own travel has it from where it lands, points.
std::array<float, 2> travel_of(const runtime::Runtime& rt, const runtime::ElementSnapshot& s) {
  if (!rt.motion || !s.node || *s.node >= rt.nodes.size()) return {};
  const std::optional<std::array<float, 4>> t = rt.motion->visual_offset(rt.nodes[*s.node].id);
  if (!t) return {};
  return {(*t)[0] * s.paint_scale, (*t)[1] * s.paint_scale};
}

// How far the last paint shifted the children of a scroll container, points: the scroll
// as painted (held at the end, eased and rounded as the paint placed it), which the paint
// left in the container's scroll state.
std::array<float, 2> painted_scroll_of(const runtime::Runtime& rt, const commit::ScrollStates& states,
                                       const runtime::ElementSnapshot& s) {
  if (!s.node || *s.node >= rt.nodes.size()) return {};
  const auto found = states.find(rt.nodes[*s.node].id);
  if (found == states.end()) return {};
  return {found->second.painted_x, found->second.painted_y};
}

// Per element, in list order (parents first): the scroll offsets of its scrolling
// ancestors, summed, less the travel of the element and of its ancestors.
std::vector<std::array<float, 2>> offsets_of(const runtime::Runtime& rt,
                                             const std::vector<runtime::ElementSnapshot>& list) {
  const auto* driver = dynamic_cast<const runtime::commit_driver::Driver*>(rt.services.commit.get());
  const commit::ScrollStates none;
  const commit::ScrollStates& painted = driver ? driver->state.scroll_states : none;
  std::vector<std::array<float, 2>> scrolled(list.size()), travelled(list.size()), out(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const runtime::ElementSnapshot& s = list[i];
    const std::array<float, 2> own = travel_of(rt, s);
    std::array<float, 2> above{}, moved{};
    if (s.parent && *s.parent < i) {
      const std::size_t p = *s.parent;
      const std::array<float, 2> shift = painted_scroll_of(rt, painted, list[p]);
      above = {scrolled[p][0] + shift[0], scrolled[p][1] + shift[1]};
      moved = travelled[p];
    }
    scrolled[i] = above;
    travelled[i] = {moved[0] + own[0], moved[1] + own[1]};
    out[i] = {scrolled[i][0] - travelled[i][0], scrolled[i][1] - travelled[i][1]};
  }
  return out;
}

}  // namespace

std::vector<ElementRecord> runtime_elements(const runtime::Runtime& rt) {
  const std::unordered_set<commit::NodeId> active = active_scrolls(rt);
  const std::unordered_set<commit::NodeId> following = unsettled_followers(rt);
  std::vector<runtime::ElementSnapshot> list = runtime::snapshot_list(rt);
  const std::vector<std::array<float, 2>> offsets = offsets_of(rt, list);
  std::vector<ElementRecord> out;
  out.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    runtime::ElementSnapshot& s = list[i];
    out.push_back({.key_path = std::move(s.key_path),
                   .parent = s.parent,
                   .rect = box_of(s.rect),
                   .vis = box_of(s.visible_rect),
                   .offset = offsets[i],
                   .opacity = s.opacity,
                   .scale = s.paint_scale,
                   .loop_phase = s.loop_phase,
                   .exiting = s.leaving,
                   .in_scroll = at_or_under(rt, s.node, active),
                   .following = (s.reasons & kTextFlightReason) != 0 || at_or_under(rt, s.node, following),
                   .animating = in_motion(rt, s.node, s.loop_phase.has_value()),
                   .skip = s.untraced,
                   .role = s.role,
                   .text = std::move(s.text),
                   .focusable = s.focusable,
                   .fill_alpha = s.fill.a});
  }
  return out;
}

}  // namespace kelp::motion_gate
