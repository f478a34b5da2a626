#pragma once
// Exit of removed nodes: a node that left the tree while it had a scene node
// plays its exit, and a copy of its old flat node (its ghost) is appended to
// the new list so it is still drawn until the exit ends. The scene drops the
// node when the exit finishes; the next apply then finds no scene node and
// lets the ghost go. Removal at once replaces the exit for a resetting
// commit, an instant one (unless the exit already runs), a child of an
// instant parent, and a node the last paint did not show.

#include <cstdint>
#include <functional>
#include <span>

#include "kelp/commit/apply/motion_steps.h"
#include "kelp/text/text_cx.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::commit::apply::motion {

struct ExitInputs {
  const FlatList& old_nodes;
  FlatList& new_nodes;  // the real nodes; ghosts are appended
  const runtime::Tx& tx;
  bool instant = false;
  // One byte per old node, 0 where the last paint did not show it; empty when unknown.
  std::span<const std::uint8_t> old_visible;
  // Lays out the mask of a ghost whose secret was shown; none in tests without text.
  kelp::text::TextCx* text = nullptr;
  float scale = 1.0f;
  // Whether a node is in flight to its place (the settle list); none: no node is.
  std::function<bool(NodeId)> in_flight;
  // Told of each node that left the tree with no scene node left (its exit has
  // ended, or it never had one), so that hover lets it go; none: nobody is.
  std::function<void(const FlatNode&)> forget;
  // The runs the commit carried over from the old list.
  std::span<const SpliceRun> carried;
};

// Returns how many ghosts were appended.
std::size_t exit_removed_nodes(kelp_motion::Scene& scene, const ExitInputs& in);

}  // namespace kelp::commit::apply::motion
