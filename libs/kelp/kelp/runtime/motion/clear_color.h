#pragma once
// The colour a window's frame is cleared with before its display list is drawn,
// and whether anything at or under a key path is still moving.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "kelp_motion/store/store.h"

namespace kelp::runtime::motion {

// What the clear colour reads of a flat node.
struct ClearNode {
  std::optional<std::string> key;  // the element's own key
  kelp_motion::NodeId id = 0;
  kelp_motion::Color fill{};  // linear red, green, blue of the element's fill
};

struct ClearInputs {
  std::span<const ClearNode> nodes;
  std::optional<std::size_t> playground_root;
  bool frameless = false;
  bool srgb_blend = false;
  const kelp_motion::Store& store;
};

kelp_motion::Color window_clear_color(const ClearInputs& in);

// What the subtree test reads of a flat node.
struct KeyedNode {
  std::string key_path;
  kelp_motion::NodeId id = 0;
};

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
bool subtree_in_motion(std::size_t& cursor, std::span<const kelp::runtime::motion::KeyedNode> nodes,
                       std::string_view key_path, const kelp_motion::Store& store,
                       const kelp::runtime::motion::Followers& followers,
                       const kelp::runtime::motion::ScrollStates& scroll_states);

}  // namespace kelp::runtime::paint
