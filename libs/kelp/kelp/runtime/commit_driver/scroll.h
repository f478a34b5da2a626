#pragma once
// The frame's scroll requests over the window's scroll states: the port through which
// they read the committed tree and move its scroll viewports, and the scroll service
// that runs them after the frame's commit. The states are the driver's, by viewport
// node id, the same records the virtual stacks choose their rows from.

#include <optional>
#include <span>
#include <string_view>

#include "kelp/commit/keep_in_place.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/commit/scroll_room.h"
#include "kelp/commit/view_cx.h"
#include "kelp/runtime/index/kept_nodes.h"
#include "kelp/runtime/services_minimal.h"
#include "kelp/window_state/touch_state.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::runtime::commit_driver {

class Driver;

// Every scroll viewport of `nodes` gets a state; each state's limits come from the
// laid-out content, its offsets are clamped into them and a pinned viewport sits at
// its end. States of nodes that are gone are kept (the apply drops them).
// The axis a finger holds or flings (`fling`) keeps its offset past the ends. With the
// window's scene, rows on their way out no longer count for the room.
void refresh_scroll_states(std::span<const commit::FlatNode> nodes, commit::ScrollStates& scrolls,
                           const window_state::FlingState* fling = nullptr,
                           const kelp_motion::Scene* scene = nullptr);
// The same over the scroll viewports of `nodes` at `containers` (all of them, in list
// order); with `extent`, child stacks that follow their rows reach as far as their
// animated extents.
void refresh_scroll_states(std::span<const commit::FlatNode> nodes, std::span<const std::uint32_t> containers,
                           commit::ScrollStates& scrolls, const window_state::FlingState* fling,
                           const kelp_motion::Scene* scene, const commit::StackExtent* extent = nullptr);

// Whether the node is a scroll viewport.
bool scroll_container(const commit::FlatNode& node);

class StatePort final : public commit::scroll_requests::ScrollPort {
 public:
  StatePort(runtime::Runtime& rt, Driver& driver) : rt_(rt), driver_(driver) {}

  std::span<const commit::FlatNode> nodes() override;
  commit::scroll_requests::ContainerScroll* state(commit::NodeId container) override;
  void step() override;
  void clear_requests() override;
  void reveal(const runtime::RevealRequest& request) override;
  bool needs_rows() override;
  void commit() override;
  void settle() override;
  bool is_exiting(std::uint32_t node) override;
  std::optional<el::Rect> caret_rect() override;
  std::optional<Anchor> anchor(std::string_view key, std::optional<std::string_view> scope) override;
  std::optional<float> top_cover(std::string_view container, std::string_view key) override;
  std::optional<RowPlace> unbuilt_row(std::string_view key, const std::optional<std::string>& scope) override;
  bool any_motion_active() override;
  std::optional<float> row_top(std::string_view list, std::string_view row_key) override;
  bool stack_growing(std::uint32_t container) override;
  void clear_hover_pick() override;
  void drop_pending_reveals() override;

 private:
  runtime::Runtime& rt_;
  Driver& driver_;
};

// The least scroll service with the frame's requests applied to the driver's states.
class StateScroll final : public runtime::MinimalScroll {
 public:
  explicit StateScroll(Driver& driver) : driver_(driver) {}
  // The rows of the following stacks chase their extents, in fixed steps.
  void advance_followers(runtime::Runtime& rt, float dt) override;
  // Limits and clamps refreshed, then every container's motion (settle springs,
  // fling momentum, the pin of a container that sticks to its end) advanced by `dt`.
  void step(runtime::Runtime& rt, float dt) override;
  // After each frame commit: a zero step judges ranges, clamps, springs at rest and
  // pins again against the new layout; pending requests whose targets lie in rows not
  // built yet are placed through their rows.
  void process_requests(runtime::Runtime& rt) override;
  // Some container still moves by itself.
  bool any_motion(const window_state::WindowState& rt) override;
  void frame_requests(runtime::Runtime& rt, runtime::Tx& tx, bool hover_call_seen) override;
  // Just before each commit the anchors of anchoring containers and the transaction's
  // keep-in-place keys become pending requests, so that the commit's apply sees them.
  void capture_anchors(runtime::Runtime& rt, runtime::Tx& tx) override;
  // The nearest containers of the target bring it into view; an animated request
  // springs there unless motion is reduced or the frame or request is instant.
  void reveal(runtime::Runtime& rt, const runtime::RevealRequest& request, bool instant) override;
  void clear_requests(window_state::WindowState& rt) override;
  // Whether a live stack's built rows no longer cover its viewport at its offset.
  bool virtual_needs_rewindow(runtime::Runtime& rt, bool builder_only) override;
  // The indices of the window's scroll viewports, in list order, kept while its node
  // list stands.
  std::span<const std::uint32_t> containers(const window_state::WindowState& rt);

 private:
  commit::keep_in_place::DrawnGeometry drawn_geometry(const runtime::Runtime& rt) const;
  void add_anchors(runtime::Runtime& rt, runtime::Tx& tx);
  void keep_reveals(runtime::Runtime& rt, StatePort& port);
  void drop_folded_requests();
  Driver& driver_;
  float follower_remainder_ = 0;  // time not yet stepped, carried to the next frame
  runtime::KeptNodes containers_{scroll_container};
};

}  // namespace kelp::runtime::commit_driver
