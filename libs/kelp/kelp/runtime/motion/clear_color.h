#pragma once
// The colour a window's frame is cleared with before its display list is drawn,
// and whether anything at or under a key path is still moving.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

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

struct FollowerState {
  float value = 0.0f;
  float target = 0.0f;
  float velocity = 0.0f;
  float gap = 0.0f;
};

struct ScrollMotion {
  float amount = 0.0f;
  bool moving = false;
};

using Followers = std::unordered_map<kelp_motion::NodeId, FollowerState>;
using ScrollStates = std::unordered_map<kelp_motion::NodeId, ScrollMotion>;

}  // namespace kelp::runtime::motion

namespace kelp::runtime::paint {

// Walks from `cursor`; leaves it after the node that answered true, or at the end.
bool subtree_in_motion(std::size_t& cursor, std::span<const kelp::runtime::motion::FlatNode> nodes,
                       std::string_view key_path, const kelp_motion::Store& store,
                       const kelp::runtime::motion::Followers& followers,
                       const kelp::runtime::motion::ScrollStates& scroll_states);

}  // namespace kelp::runtime::paint
