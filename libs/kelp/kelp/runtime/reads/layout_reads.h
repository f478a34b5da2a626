#pragma once
// Answering layout reads after a commit, settling a view's reads within the commit, and
// telling elements with layout-change handlers that their rectangle moved.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/runtime/reads/layout_read.h"
#include "kelp/runtime/reads/read_scene.h"
#include "kelp_layout/keys/key_index.h"

namespace kelp::runtime {

// The runtime's side of a read pass: its reads, its key index and its installed nodes.
struct ReadState {
  LayoutReads& reads;
  kelp_layout::KeyIndex& index;
  kelp_layout::IndexStamp installed_stamp;
  std::span<const commit::FlatNode> installed;
  const ReadScene& scene;
};

namespace layout_read {

// Node n's rectangle in points: in layout coordinates, or with `window` in window
// coordinates (the scroll offsets of its ancestors applied), following the anchored
// element above it to where it is placed against its anchor as shown.
el::Rect node_rect(const ReadScene& scene, std::span<const commit::FlatNode> nodes, std::uint32_t n, bool window);

// The answer to one read key.
Answer answer_one(const ReadScene& scene, std::span<const commit::FlatNode> nodes, const kelp_layout::KeyIndex* index,
                  std::string_view key);

// Answers the given reads (none: the registered ones) against a node set (none: the
// installed nodes); stores the answers when any changed or when `final`; the reads
// become the registered ones. Returns whether an answer changed.
bool answer_queries(ReadState& state, std::optional<std::vector<LayoutRead>> reads, std::optional<NodeSet> nodes,
                    bool final);

// What settling needs of the commit: the reads and nodes of its current outcome, and a
// step that installs that outcome and runs the view again, making a new current one.
struct SettleSteps {
  std::function<std::vector<LayoutRead>()> take_reads;
  std::function<NodeSet()> nodes;
  std::function<void()> install_and_rerun;
};

// After a view run: while answers change, the view runs again, at most twice more.
void settle_reads(ReadState& state, const SettleSteps& steps);

// Before a view reruns on the installed tree: every stored answer recomputed in place.
void refresh_answers(ReadState& state);

// Layout-change state: the rectangles last reported per stable id, for `on_layout_tx`
// (index 0) and `on_drawn_layout_tx` (index 1), and the window's screen position.
struct LayoutChanges {
  std::unordered_map<commit::NodeId, el::Rect> baseline[2];
  // The baselines before the last pass, kept for their storage: the next pass fills them.
  std::unordered_map<commit::NodeId, el::Rect> spare[2];
  float origin_x = 0, origin_y = 0;
};

struct ChangeSteps {
  // Whether node i belongs to a leaving subtree.
  std::function<bool(std::uint32_t)> is_exiting;
  // Queues a layout change (drawn: a drawn layout change, the older ones of the same key
  // path dropped from the queue) with the node's key path and rectangle.
  std::function<void(bool drawn, const std::string& key_path, const el::Rect& rect)> queue;
};

// Compares the rectangles of the elements with the handler for `drawn` with the ones last
// reported and queues an event for each that moved by more than 0.5; `silent` takes the
// new rectangles without events. Returns whether an event was queued.
bool collect_changes(LayoutChanges& changes, const ReadScene& scene, std::span<const commit::FlatNode> nodes,
                     const ChangeSteps& steps, bool silent, bool drawn);
// The same over the nodes at `watchers`: every node with either handler, in list order.
bool collect_changes(LayoutChanges& changes, const ReadScene& scene, std::span<const commit::FlatNode> nodes,
                     std::span<const std::uint32_t> watchers, const ChangeSteps& steps, bool silent, bool drawn);

// Whether the node has `on_layout_tx` or `on_drawn_layout_tx`.
bool watches_layout(const commit::FlatNode& node);

// The window moved on the screen: drawn layout changes for every element that has the
// handler; `streak` (the layout-read streak) restarts.
bool set_window_origin(LayoutChanges& changes, std::int32_t& streak, float x, float y, const ReadScene& scene,
                       std::span<const commit::FlatNode> nodes, const ChangeSteps& steps);
// The same with the nodes at `watchers` (see `collect_changes`).
bool set_window_origin(LayoutChanges& changes, std::int32_t& streak, float x, float y, const ReadScene& scene,
                       std::span<const commit::FlatNode> nodes, std::span<const std::uint32_t> watchers,
                       const ChangeSteps& steps);

}  // namespace layout_read

}  // namespace kelp::runtime
