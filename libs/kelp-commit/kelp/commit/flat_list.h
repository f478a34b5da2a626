#pragma once
// The flat node list as the headers that only pass it on see it: the node
// declared, the id that keys per-node tables, and the node's geometry types.
// Code that reads a node's fields includes kelp/commit/flat_node.h.

#include <cstdint>
#include <vector>

#include "base/default_init_allocator.h"
#include "kelp_layout/anchor/place.h"
#include "kelp_motion/store/store.h"

namespace kelp::commit {

// Stable node id: keys every per-node table that outlives a commit (motion
// tracks, scene nodes, scroll records, text layouts).
using NodeId = std::uint64_t;
// Window coordinates, corners: left (x0), top (y0), right (x1), bottom (y1).
using Rect = kelp_layout::anchor::Rect;
// A box relative to its parent: x, y, width, height.
using Frame = kelp_motion::Rect;

// Content insets (padding plus border) in points.
struct Insets {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Insets&) const = default;
};

// The byte range of a node's text that an ellipsis stands for in its shown layout.
struct TextCut {
  std::uint32_t start = 0, end = 0;
  bool operator==(const TextCut&) const = default;
};

// How a node's layout moves against the following stack it may lie in.
enum class PresenceMode : std::uint8_t {
  own,       // on its own
  with_row,  // inside a row of a following stack: with that row
  as_row,    // an element with presence inside such a row: as a row of the stack itself
};

struct FlatNode;
// Every member of a node has its initialiser: a node made in place is not zero-filled
// before them.
using FlatList = std::vector<FlatNode, base::DefaultInitAllocator<FlatNode>>;

}  // namespace kelp::commit
