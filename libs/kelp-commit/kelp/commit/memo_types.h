#pragma once
// The records that tie memoised subtrees to the flat list: what a subtree
// inherits from above it, where a commit placed it, the runs of nodes carried
// over from the previous list, and where each subtree lies now.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "kelp/commit/flat_list.h"
#include "kelp/el/color.h"
#include "kelp/el/rc.h"

namespace kelp::commit {

using el::Rc;
struct NodeContext;  // kelp/commit/node_context.h

// What a memoised subtree inherits from above it. Two environments are equal
// when every field is: the context by value, floats by value (a NaN is never
// equal), labels by content.
struct MemoEnv {
  Rc<NodeContext> context;
  std::array<std::string_view, 2> scene_labels{};
  float spring_duration = 0.3f;
  float spring_bounce = 0.0f;
  float scale = 1.0f;
  std::optional<el::Color> foreground;
  PresenceMode presence_mode = PresenceMode::own;
  bool parent_follows = false;
  bool parent_instant = false;
  bool parent_inert = false;
  // The environment key of the view run that built it: what builders read from
  // the window (its appearance, scale, colour blending, scroll bars).
  std::uint64_t view_environment = 0;
};
bool same_env(const MemoEnv& a, const MemoEnv& b);

// Where a memoised subtree that was flattened afresh landed in the new list.
struct MemoPlacement {
  std::uint64_t memo_key = 0;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  MemoEnv env;
};

// A run of nodes carried over from the previous list into the new one.
// `same_paths`: the nodes kept their key paths and ids unchanged; `moved`:
// they were moved out of the previous list (which holds placeholders there
// until the commit is applied or thrown away), not copied.
struct SpliceRun {
  std::uint32_t new_start = 0;
  std::uint32_t old_start = 0;
  std::uint32_t count = 0;
  bool same_paths = false;
  bool moved = false;
};

// Where a memoised subtree lies in the current flat list.
struct PlacementEntry {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  NodeId first_id = 0;
  NodeId last_id = 0;
  MemoEnv env;
};
using PlacementMap = std::unordered_map<std::uint64_t, PlacementEntry>;

// One entry per node of a list before paint pruned it: whether it was
// kept, and its index after pruning.
struct KeepEntry {
  std::uint32_t kept = 0;  // 0 or 1
  std::uint32_t new_index = 0;
};

}  // namespace kelp::commit
