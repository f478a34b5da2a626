#pragma once
// What one view step reads of the window and keeps for the next commit.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/kept_rows_port.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/commit/sibling_keys.h"
#include "kelp/el/states.h"
#include "kelp/runtime/virtual/stack_state.h"

namespace kelp::commit {

struct Retained;

// The scroll state of one viewport, by the viewport's node id: its offsets and
// their limits per axis, and whether it stays pinned to the end of its content.
using ScrollState = commit::scroll_requests::ContainerScroll;
using ScrollStates = std::unordered_map<NodeId, ScrollState>;

using runtime::virtual_list::VirtualStacks;
using runtime::virtual_list::VirtualStackState;

struct ViewCx {
  Retained& retained;
  VirtualStacks& stacks;
  ScrollStates& scroll_states;
  // The window's state as row builders see it; required for `.virtual_rows`.
  const el::HandlerStates* states = nullptr;
  float window_width = 0;
  float window_height = 0;
  float scale = 1;
  bool height_from_content = false;
  // The view already ran in this commit: windows are chosen afresh with the
  // extents recorded by the last layout.
  bool repeated_pass = false;
  // Nothing changed the state since the last commit: row keys are not read again.
  bool partial = false;
  std::uint64_t generation = 0;
  // Rows that left their stack's window: stack key path, "/", row key.
  std::set<std::string> left_rows;
  // The key path of the focused element, if any.
  std::optional<std::string> focused_path;
  // Live edit states of rows outside their windows, by key path: they keep
  // editing while their rows are not built.
  EditStates kept_edits;
  // Where duplicate keys are reported; absent: standard error, once per key.
  std::vector<DuplicateKey>* duplicates = nullptr;
  // The rows the text selection keeps outside their stacks' windows; the
  // measure pass records their texts afresh. None: the window keeps none.
  KeptRowsPort* selection_rows = nullptr;
};

// The index of the previous node with `path`: through the path and id maps,
// else by a search of the list.
std::optional<std::uint32_t> node_index_for_path(const Retained& retained, std::string_view path);

}  // namespace kelp::commit
