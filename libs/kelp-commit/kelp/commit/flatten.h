#pragma once
// The flatten: one pass over the element tree a view built that makes the
// commit's flat node list. Each element becomes one node; in the same pass
// the node gets its key path and stable id, its text is prepared, its layout
// style adjusted and synced into the layout store, its visual record built,
// and memoised subtrees record where they landed.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/id_index.h"
#include "kelp/commit/memo_types.h"
#include "kelp/el/color.h"
#include "kelp/el/el_fwd.h"
#include "kelp/pixels/image_sizes.h"
#include "kelp_layout/store.h"

namespace kelp::commit {

// Key paths hash without building a string from a borrowed path.
struct PathHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view path) const noexcept { return std::hash<std::string_view>{}(path); }
};
using PathMap = std::unordered_map<std::string, NodeId, PathHash, std::equal_to<>>;
using IdMap = IdIndex;

// What every flatten call of one commit shares.
struct FlattenContext {
  FlatList& previous;  // taken-over nodes are marked (and, when moved, emptied)
  const IdMap& id_map;
  PathMap& path_map;  // outlives commits: an id once given to a path stays with it
  NodeId& id_counter;
  const PlacementMap* placement_map = nullptr;
  // Previous nodes at or beyond this index are never matched by position.
  std::uint32_t position_limit = 0;
  std::uint32_t cursor = 0;
  // The previous list's size, and the end of the nodes the cursor may take over (the
  // smaller of that size and `position_limit`): set by each flatten call from the two, so
  // that the walk reads them once rather than dividing the list's extent at every node.
  std::uint32_t previous_size = 0;
  std::uint32_t cursor_limit = 0;
  std::optional<el::Color> foreground;  // the window's default text colour
  std::uint64_t view_environment = 0;   // the environment key of the run that built the tree
  bool reuse = true;                    // previous nodes may be taken over
  bool move_nodes = true;               // memo reuse moves nodes rather than copying them
  std::vector<MemoPlacement> placements;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;  // (previous index, new index)
  std::vector<SpliceRun> runs;
  // The window's picture sizes; none: no picture's size is known and image boxes take
  // no aspect ratio from their pictures.
  pixels::ImageSizes* image_sizes = nullptr;
};

// Which content of a horizontally scrolling viewport a child is.
enum class ScrollContent : std::uint8_t { only_child, one_of_several };

// How a parent hands down to one child.
struct FlattenArgs {
  std::optional<std::uint32_t> parent;
  // The previous node the parent took over, whose children's paths are its path with
  // their own segments pushed; none when the parent took none over, or is no node of
  // this flatten.
  std::optional<std::uint32_t> parent_previous;
  std::uint64_t sibling_index = 0;
  PresenceMode presence_mode = PresenceMode::own;
  float spring_duration = 0.3f;
  float spring_bounce = 0.0f;
  float scale = 1.0f;
  bool parent_row = true;  // the parent lays children out along a horizontal axis
  // none: the element is no content of a horizontally scrolling viewport, and
  // memo reuse is tried.
  std::optional<ScrollContent> content_mode;
  bool content_align = false;
};

struct FlattenResult {
  std::uint32_t slot = 0;
  bool changed = false;  // the node's layout input or a descendant's changed
};

// The arguments of the window root: parent none, spring 0.3 s without bounce.
FlattenArgs root_args(float scale);

// Flattens `element` and its subtree onto `list`; `path` is the key path of
// the parent and is left as it was received.
FlattenResult flatten(el::El element, const FlattenArgs& args, std::string& path, kelp_layout::store::LayoutStore& store,
                      FlatList& list, FlattenContext& cx);
// The same, but `element` keeps its own child list emptied, with its storage.
FlattenResult flatten_keeping_list(el::El& element, const FlattenArgs& args, std::string& path,
                                   kelp_layout::store::LayoutStore& store, FlatList& list, FlattenContext& cx);

// Gives the new node at index `new_index` its key path and id, taking over the
// previous node of the same path when it is free for that; answers the index of
// the previous node taken over. The path is written into the node itself: moving
// it through a value of its own cost two string moves a node.
std::optional<std::uint32_t> node_id_for_path(std::string_view path, std::uint32_t new_index, FlattenContext& cx,
                                              std::string& key_path, NodeId& id);

// The context a node inherits: its decoration's own (none here), that of the
// node it is anchored to, else its parent's.
Rc<NodeContext> context_for_node(const std::optional<std::string>& anchor_key, std::optional<std::uint32_t> parent,
                                 const FlatList& list);

}  // namespace kelp::commit
