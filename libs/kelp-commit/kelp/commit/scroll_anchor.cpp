/*
 * Finds the element each anchoring container should hold in place, reading the last paint's
 * rectangles and the scroll states without changing them. `anchor_keys` walks the nodes,
 * `eligible` rejects containers that something else moves or may move, and `pick` descends to the
 * anchor. The list must hold every parent before its children, with the first child right after
 * its parent.
 */
#include "kelp/commit/scroll_anchor.h"

#include <algorithm>

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"

namespace kelp::commit::scroll_anchor {
namespace {

// A container this close to its top, or a child this close above the viewport's top,
// counts as being at the top.
constexpr float kAtTop = 0.5f;

bool anchoring(const FlatNode& n) {
  return n.visual && n.visual->scrolls_y() && n.visual->values.scroll_anchoring != 0;
}

// A sticky or anchored node need not move with the content around it, so its drawn place would be
// a poor reference.
bool out_of_flow(const FlatNode& n) { return (n.visual && n.visual->sticky) || n.anchor_key().has_value(); }

struct Band {
  float top = 0, bottom = 0;
};

// The node must overlap the band by more than a sliver at the top. With a band of 0 to 100, a node
// at -30 of height 20 ends at -10 and fails, while one at 10 passes.
bool candidate(const AnchorInputs& in, std::uint32_t k, Band band) {
  const el::Rect& d = in.drawn[k];
  return d.width > 0 && d.height > 0 && d.y < band.bottom && d.y + d.height > band.top + kAtTop &&
         !out_of_flow(in.nodes[k]) && !in.is_exiting(k);
}

// The first child of `parent` in document order that the band shows.
std::optional<std::uint32_t> first_shown_child(const AnchorInputs& in, std::uint32_t parent, Band band) {
  for (std::uint32_t k = parent + 1; k < in.nodes.size(); ++k) {
    if (in.nodes[k].parent == parent && candidate(in, k, band)) return k;
  }
  return std::nullopt;
}

// Looks only at the next node, which is enough because a first child directly follows its parent.
bool has_children(const AnchorInputs& in, std::uint32_t k) {
  return k + 1 < in.nodes.size() && in.nodes[k + 1].parent == k;
}

}  // namespace

bool eligible(const AnchorInputs& in, std::uint32_t c) {
  const FlatNode& n = in.nodes[c];
  if (std::ranges::any_of(in.pending, [&](const auto& q) { return q.container == n.key_path; })) return false;
  if (std::ranges::any_of(in.reveals, [&](const auto& r) { return r.container == n.key_path; })) return false;
  const auto found = in.states.find(n.id);
  if (found == in.states.end()) return false;
  const ScrollState& s = found->second;
  // A velocity that is not set counts as zero.
  return s.y.offset > kAtTop && !s.pinned && !s.moving && !s.moved_by_request && s.y.velocity.value_or(0.0f) == 0.0f &&
         !s.y.target && !s.animating;
}

std::optional<std::uint32_t> pick(const AnchorInputs& in, std::uint32_t c) {
  if (in.is_virtual_stack(in.nodes[c].key_path)) return std::nullopt;
  const Band band{.top = in.drawn[c].y, .bottom = in.drawn[c].y + in.drawn[c].height};
  // Each round moves to a later index, so the descent ends. With a band of 0 to 100, a child at
  // -40 of height 200 is cut off at the top, so its own children are searched and one at 10 is
  // returned. If the cut-off child has children but none qualifies, there is no anchor at all.
  for (std::uint32_t parent = c;;) {
    const std::optional<std::uint32_t> k = first_shown_child(in, parent, band);
    if (!k || in.is_virtual_stack(in.nodes[*k].key_path)) return std::nullopt;
    if (in.drawn[*k].y >= band.top - kAtTop || !has_children(in, *k)) return k;
    parent = *k;
  }
}

std::vector<std::string> anchor_keys(const AnchorInputs& in) {
  std::vector<std::string> out;
  // Only a container with a scroll state is eligible: without any, no node's record
  // need be read.
  if (in.drawn.size() != in.nodes.size() || in.states.empty()) return out;
  for (std::uint32_t c = 0; c < in.nodes.size(); ++c) {
    if (!anchoring(in.nodes[c]) || !eligible(in, c)) continue;
    const std::optional<std::uint32_t> a = pick(in, c);
    if (!a) continue;
    out.push_back(in.nodes[*a].key_path);
  }
  return out;
}

}  // namespace kelp::commit::scroll_anchor
