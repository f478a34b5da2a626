#pragma once
// The landing hold, prepared in the apply's set-up: an element that opts in
// and whose width changes takes its new layout as one block. Its subtree is
// marked (their layout travel jumps) and the element's drift, how far its
// visible content moved, is recorded for its offset motion to start from.

#include <cstdint>
#include <span>
#include <unordered_set>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::commit::apply {

struct HeldNode {
  std::uint64_t index = 0;
  float drift = 0;
  bool operator==(const HeldNode&) const = default;
};

struct LandingHold {
  std::vector<HeldNode> held;         // in list order
  std::vector<std::uint8_t> marks;    // one per new node once something is held, else empty
  bool none() const { return held.empty(); }
};

struct HoldSwitches {
  bool instant = false;
  bool tx_no_layout_motion = false;
  bool tx_no_hold = false;
  bool reduced_motion = false;
};

// The end of the subtree that starts at `i` (the list is depth first).
std::uint64_t subtree_end(std::span<const FlatNode> nodes, std::uint64_t i);

// `visible` holds the last paint's visibility bytes (used only with one per old
// node). Held ids are added to `held_ids`, the runtime's set for the frame. With
// `holdings` (node_holdings.h) only the new nodes they mark decorated are read.
LandingHold landing_hold(std::span<const FlatNode> new_nodes, std::span<const FlatNode> old_nodes,
                         std::span<const std::uint8_t> visible, const kelp_motion::Scene& scene,
                         const HoldSwitches& switches, std::vector<std::uint8_t> marks,
                         std::unordered_set<NodeId>& held_ids, std::span<const std::uint8_t> holdings = {});

}  // namespace kelp::commit::apply
