#pragma once
// A top-layer node is painted above everything else, after every open scope closed;
// it keeps its ancestors' turns and clips by opening their turned layers and clip
// scopes again around itself, but not their group opacity, blur or cached layers.

#include <cstddef>
#include <span>

#include "kelp/commit/flat_list.h"
#include "kelp/paint/build/anchor_step.h"
#include "kelp/paint/build/paint_state.h"
#include "kelp/paint/build/scope_stack.h"
#include "kelp/paint/build/turns.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::paint::build {

// Marked by its element, or named by the runtime.
bool is_top_layer(const commit::FlatNode& node, std::span<const commit::NodeId> named);

struct ReopenInputs {
  std::span<const commit::FlatNode> nodes;
  std::size_t index = 0;
  std::span<const PaintState> states;
  std::span<const std::uint8_t> stored;  // the node's state was stored this build
  std::span<const DrawnRect> drawn;
  const TurnTables* turns = nullptr;
  const kelp_motion::Scene* scene = nullptr;
  float device_scale = 1;
};

// The node's own drawing takes the whole clip its ancestors hand down and applies
// their whole opacity itself; then the ancestors' turned layers and clip scopes open
// again, from the root down.
void reopen_for_top_layer(Stream& out, LayerScopeStack& stack, PaintState& st, const ReopenInputs& in);

}  // namespace kelp::paint::build
