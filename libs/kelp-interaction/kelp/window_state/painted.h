#pragma once
// What the last paint left for input: where each node was drawn, the turned
// layers, and the regions that answer the pointer, in paint order (later
// entries were painted above earlier ones). Paint rebuilds all of it every
// frame; input only reads it. Window points unless a field says device pixels.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/id_index.h"
#include "kelp/el/handler_args.h"
#include "kelp/draw/instance.h"
#include "kelp/runtime/reads/paint_entry.h"
#include "kelp/runtime/reads/turn.h"

namespace kelp::window_state {

using commit::NodeId;
using commit::Rect;

// A node that takes pointer input: press, hover, drag or dismiss handlers.
struct HitRegion {
  NodeId id = 0;
  Rect rect;  // in the node's drawing space (its turned layer's when it has one)
};

struct ScrollRegion {
  Rect rect;
  NodeId id = 0;               // the scroll container
  std::uint32_t hit_count = 0;  // hit regions recorded before it
};

struct HelpRegion {
  Rect rect;
  NodeId id = 0;
  std::uint32_t hit_count = 0;          // hit regions recorded before it
  std::array<std::uint64_t, 2> payload{};  // handed back unchanged
};

// A node drawn inside a turned layer, in the layer's own space.
struct TurnedNode {
  Rect rect;                                    // points
  draw::Vec4 child_clip = draw::CLIP_UNBOUNDED;  // what clips its children, device pixels
};

// An element that takes dropped files, drawn on screen.
struct DropZone {
  Rect rect;
  NodeId id = 0;
  std::uint32_t hit_count = 0;  // hit regions recorded before it: its place in paint order
};

struct PaintedInput {
  // Per flat node: its clip for its children (device pixels) and its layer.
  std::vector<runtime::PaintEntry> drawn;
  std::vector<runtime::TurnedLayer> layers;  // `clip` holds the layer's bounds
  std::vector<TurnedNode> turned;            // per flat node, up to a count
  std::vector<el::Rect> visual;              // after scrolling and sticky placement, up to a count
  std::vector<float> sticky_shift;           // per flat node, down is positive; empty when nothing sticks
  std::vector<HitRegion> hit_regions;
  std::vector<ScrollRegion> scroll_regions;
  std::vector<HelpRegion> help_regions;
  std::vector<DropZone> drop_zones;
  // Flat positions from back to front; empty: the flat order.
  std::vector<std::size_t> paint_order;
  commit::IdIndex index;  // node id to flat position
};

}  // namespace kelp::window_state
