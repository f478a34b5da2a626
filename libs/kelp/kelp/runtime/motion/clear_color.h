#pragma once
// The colour a window's frame is cleared with before its display list is drawn,
// and whether anything at or under a key path is still moving.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "kelp/commit/apply/motion/follow_stacks.h"
#include "kelp/commit/view_cx.h"
#include "kelp/runtime/motion/flat.h"
#include "kelp_motion/store/store.h"

namespace kelp::runtime::motion {

// The root's fill (its background) is the clear colour, or its running
// fill-colour motion.
struct ClearInputs {
  std::span<const FlatNode> nodes;
  std::optional<std::size_t> playground_root;
  bool frameless = false;
  bool srgb_blend = false;
  const kelp_motion::Store& store;
};

kelp_motion::Color window_clear_color(const ClearInputs& in);

}  // namespace kelp::runtime::motion

namespace kelp::runtime::paint {

// Whether anything at or under `key_path` still moves: a running frame or travel, a
// row follower that has not settled, or a scroll container that still scrolls by
// itself. Walks from `cursor` (a node's own index starts at its subtree); leaves it
// after the node that answered true, or at the end.
bool subtree_in_motion(std::size_t& cursor, std::span<const kelp::runtime::motion::FlatNode> nodes,
                       std::string_view key_path, const kelp_motion::Store& store,
                       const kelp::commit::apply::motion::RowFollowers& followers,
                       const kelp::commit::ScrollStates& scroll_states);

}  // namespace kelp::runtime::paint
