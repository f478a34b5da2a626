#pragma once
// What the apply reads and writes of its window beside the retained state:
// the motion scene, the virtual stacks, the window's size and scale, the
// motion settings a view step hands back, the loops and their clock, and the
// records the frame reads after a commit. The window's owner lends them for
// one apply; the values are those the apply never changes.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/index/tree_index.h"
#include "kelp/runtime/interaction/rebuilt.h"
#include "kelp/runtime/virtual/stack_state.h"
#include "kelp_motion/looping.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::text {
struct TextCx;
}

namespace kelp::commit::apply {

struct ApplyWindow {
  kelp_motion::Scene* scene = nullptr;  // none: the window has no motion
  text::TextCx* text = nullptr;
  runtime::virtual_list::VirtualStacks& virtual_stacks;
  kelp_motion::Loops& loops;
  std::array<float, 2> viewport{};  // width, height in points
  float scale = 1.0f;
  double clock = 0.0;   // the frame's clock, which following stacks step from
  double anim_t = 0.0;  // the animation time words start at without loop clocks
  // The motion time the frame's paint adds before it samples what this commit starts.
  double loop_time_offset = 0.0;
  bool trace_attached = false;
  // Handed back by the view step, and counted by the apply.
  bool& reduced_motion;
  float& time_scale;
  bool& caret_sync;
  std::uint64_t& commit_generation;
  // Worked out over the installed list for the frame.
  bool& aspect_watch;
  std::vector<runtime::interaction::ReusedRange>& reused_ranges;
  std::vector<NodeId>& frame_nodes;
  commit::index::TreeIndex& tree;
  // Where a live playground's content starts in the list; none without one.
  std::optional<std::uint32_t>* playground_root = nullptr;
  // Lets the paint pass drop its retained layers: all of them when no node
  // is a cache root any more. Empty: the window keeps none.
  std::function<void(bool any_cached)> trim_cache_layers;
  // Told of each node gone from the tree and from the scene, so that the
  // window's hover lets it go and a told element hears its leave. Empty:
  // nobody is told.
  std::function<void(const FlatNode&)> forget_hover;
};

}  // namespace kelp::commit::apply
