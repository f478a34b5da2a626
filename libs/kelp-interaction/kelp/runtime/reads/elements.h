#pragma once
// Which element is where, and what the frame's root looks like: element-at-point queries
// answered against the last paint, the darkness of the frame root's background, the
// empty leaves, and the lookups of nodes by key path.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/id_index.h"
#include "kelp/el/handler_args.h"
#include "kelp/el/states.h"
#include "kelp/runtime/reads/paint_entry.h"
#include "kelp/runtime/tx.h"
#include "kelp/commit/flatten.h"

namespace kelp::runtime {

// What the last paint left, for hit testing.
struct HitScene {
  std::span<const commit::FlatNode> nodes;
  std::span<const std::size_t> paint_order;  // back to front; empty: document order
  std::span<const el::Rect> drawn;           // per node, where the last paint placed it
  std::span<const PaintEntry> paint;
  std::function<bool(std::uint32_t)> is_exiting;
  // Whether the point lies in node i's hit area through its layer, scale and clip.
  std::function<bool(std::uint32_t, float x, float y)> node_contains;
};

namespace elements {

// The topmost node in paint order at the point, inside the scope's element when given.
std::optional<std::uint32_t> hit_at(const HitScene& scene, const PointQuery& query);

// Answers every query queued in `queries`, in order, calling each reply once with the
// handler states, `tx` and the answer; `needs_commit` is set for each reply called.
// Queries queued by the replies wait at the end of `pending` for a later pass.
void resolve_point_queries(std::vector<PointQuery>& queries, const HitScene& scene, const el::HandlerStates& states,
                           Tx& tx, std::vector<PointQuery>& pending, bool& needs_commit);

// Whether the selector's segments match the path's in order, index segments ("#" and
// digits) of the path skipped; what is left of the path does not matter.
bool keyed_prefix_match(std::string_view key_path, std::string_view selector);

// The same from the end: every segment of `target`, last first, equals the next segment
// of the path from its end, index segments of the path skipped; false when the path
// runs out first. A script aims at an element by such a tail of its key path.
bool path_ends_with(std::string_view key_path, std::string_view target);

}  // namespace elements

// The frame's root node: the live playground's root when one is attached, else node 1
// under the window frame wrapper, else node 0.
std::optional<std::size_t> frame_root(std::span<const commit::FlatNode> nodes, std::optional<std::size_t> playground_root);

// Whether the frame root's background is dark; none for a transparent window, a missing
// root or a background that is not opaque enough. `animated_fill` gives the motion
// store's current fill colour of a node, when it holds one.
std::optional<bool> frame_root_is_dark(bool transparent_window, std::span<const commit::FlatNode> nodes,
                                       std::optional<std::size_t> playground_root,
                                       const std::function<std::optional<el::Color>(commit::NodeId)>& animated_fill);

// Inserts the key path of every leaf that draws nothing; `has_children` holds one flag
// per node.
void empty_leaf_paths(std::span<const commit::FlatNode> nodes, std::span<const std::uint8_t> has_children,
                      std::unordered_set<std::string>& set);
std::unordered_set<std::string> empty_leaf_paths(std::span<const commit::FlatNode> nodes);

// The node whose key path is exactly `key_path`, through the key path to id map that the
// commits keep and an id to index map of `nodes`.
std::optional<std::uint32_t> node_for_key_path(const commit::PathMap& ids,
                                               const commit::IdIndex& index,
                                               std::span<const commit::FlatNode> nodes, std::string_view key_path);

}  // namespace kelp::runtime
