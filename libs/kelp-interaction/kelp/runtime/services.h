#pragma once
// What a frame asks of the subsystems around it: the commit, the paint pass,
// input routing, scrolling, text selection, layout reads and frame timing. The
// runtime holds one object of each; the frame calls them at fixed points and
// nowhere else. `minimal_services()` gives the least behaviour each one must
// have for a whole frame to run (a commit that counts itself and clears the
// commit causes, a paint pass that reports no animation, and so on); the
// subsystems replace them as they are built.

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "kelp/commit/id_index.h"
#include "kelp/runtime/events/input_event.h"
#include "kelp/runtime/tx.h"
#include "kelp/runtime/virtual/row_window.h"

namespace kelp::runtime {

class Runtime;
}  // namespace kelp::runtime

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::commit {
struct FlatNode;
}  // namespace kelp::commit

namespace kelp::runtime {

// A timed hover change: delivered to `key` once the clock reaches `due`.
struct DelayedHover {
  std::string key;
  bool entered = false;
  double due = 0.0;
};

// A press held on `key`: its held-press event is due at `due`.
struct HeldPress {
  std::string key;
  double due = 0.0;
};

// Selection rectangles: x, y, width, height.
using SelectionRect = std::array<float, 4>;

// The record of a stack whose rows' extents animate, as the caret reads it: its
// rows in order with where the layout put each (from the stack's top), where
// the first row starts and the gap between rows.
struct StackMotion {
  std::span<const commit::NodeId> children;
  const std::unordered_map<commit::NodeId, float>* offsets = nullptr;
  float base = 0;
  float gap = 0;
};

class CommitService {
 public:
  virtual ~CommitService() = default;
  // One commit of the window's view into the retained nodes. It reads the
  // runtime's `commit_reasons`, raises `commit_count`, clears `needs_commit`,
  // `needs_relayout` and `settle_pending`, and rebinds live values.
  virtual void commit(Runtime& rt, Tx& tx) = 0;
  // Lays a node's text out again as a label after a live value replaced it.
  virtual void layout_label(Runtime& rt, commit::FlatNode& node) = 0;
  // The scroll record of each viewport as the last commit left it; none when
  // the commit keeps no scroll state of its own.
  virtual const virtual_window::Scrolls* scroll_states() const { return nullptr; }
  // Whether motion the commits run outside the motion store moves node `id`:
  // it flies to a matched element, it is a following stack whose rows grow or
  // fold, or it is a row whose follower has not settled.
  virtual bool moves_by_commit(commit::NodeId /*id*/) const { return false; }
  // Whether any such motion runs anywhere in the window: a flight, a following stack
  // whose rows grow or fold, or a row follower that has not settled.
  virtual bool any_motion_by_commit() const { return false; }
  // The nodes of `nodes` the last paint did not show (neither they nor a
  // descendant was visible) or painted all but transparent, by their place in
  // `nodes`; empty when that paint does not describe `nodes`.
  virtual std::vector<std::uint8_t> unseen_nodes(std::span<const commit::FlatNode> /*nodes*/) const { return {}; }
  // The record of the animated stack at node `id`; none when it is not one.
  virtual std::optional<StackMotion> stack_motion(commit::NodeId /*id*/) const { return std::nullopt; }
  // The extent a row of an animated stack shows now; none without its follower.
  virtual std::optional<float> extent_follower(commit::NodeId /*id*/) const { return std::nullopt; }
  // The node of `nodes` whose key path is exactly `key_path`, through the key path to
  // id map the commits keep and `index` (id to place in `nodes`); none without a hit,
  // or while no commit keeps such a map.
  virtual std::optional<std::uint32_t> node_for_key_path(std::span<const commit::FlatNode> /*nodes*/,
                                                         const commit::IdIndex& /*index*/,
                                                         std::string_view /*key_path*/) const {
    return std::nullopt;
  }
};

class PaintService {
 public:
  virtual ~PaintService() = default;
  // Builds the display list; true while animations run. Clears `paint_lead`
  // and may set `motion_wake`.
  virtual bool paint(Runtime& rt, bool instant, double dt) = 0;
};

// Why hover is recomputed: the refresh after commits. Test services log the code.
enum class HoverUpdate : std::uint8_t { AfterCommits = 2 };

class InputService {
 public:
  virtual ~InputService() = default;
  // Routes one event to the element handlers; true when a handler reported
  // a change of application state.
  virtual bool interaction_step(window_state::WindowState& window, InputEvent& event, Tx& tx) = 0;
  // Answers the element-at-point queries queued in `tx`.
  virtual void resolve_point_queries(window_state::WindowState& window, Tx& tx) = 0;
  // Updates the hovered set and queues a hover change for a due delayed hover.
  virtual void deliver_delayed_hover(window_state::WindowState& window, const DelayedHover& hover) = 0;
  // The held-press event for `key` when the current press is still on it and
  // its node is not leaving; none otherwise.
  virtual std::optional<InputEvent> held_press_event(window_state::WindowState& window, std::string_view key) = 0;
  // The drag re-sent for the repeat `on_drag` asked for, once it is due and
  // its drag still lasts; none otherwise. Taking it clears the repeat.
  virtual std::optional<InputEvent> due_drag_repeat(window_state::WindowState& window) = 0;
  // True when a pop-up menu is open or opening while the pointer is pressed.
  virtual bool menu_over_press(window_state::WindowState& window) = 0;
  // Ends the current press (queues its drag end and hover changes).
  virtual void pointer_release(window_state::WindowState& window) = 0;
  // Recomputes hover under the pointer.
  virtual void hover_update(window_state::WindowState& window, HoverUpdate mode) = 0;
  // True when the committed nodes have exactly the ids hover last recorded.
  virtual bool hover_ids_current(const window_state::WindowState& window) = 0;
  // Applies what must happen at once: queued events, menus, dialogs, focus,
  // clipboard. Opens or records the URLs of `tx` through `WindowState::open_urls`.
  virtual void effects_apply(window_state::WindowState& window, Tx& tx) = 0;
  // Starts opening one link, for a runtime that opens links itself; fails
  // when the link is refused or its opener can't start.
  virtual std::expected<void, base::Error> open_url(window_state::WindowState& window, const std::string& url) = 0;
};

class ScrollService {
 public:
  virtual ~ScrollService() = default;
  virtual void advance_followers(Runtime& rt, float dt) = 0;
  virtual void step(Runtime& rt, float dt) = 0;
  // Applies the pending scroll requests, committing first when needed.
  virtual void process_requests(Runtime& rt) = 0;
  virtual void clear_requests(window_state::WindowState& window) = 0;
  // Applies one reveal request.
  virtual void reveal(Runtime& rt, const RevealRequest& request, bool instant) = 0;
  // Turns the keys of `tx.keep_in_place` (the anchors of anchoring containers in front)
  // into pending scroll requests, just before a commit; empties the list.
  virtual void capture_anchors(Runtime& rt, Tx& tx) = 0;
  // True when some scroll container moves (spring, scrolled or settling).
  virtual bool any_motion(const window_state::WindowState& window) = 0;
  // True when some virtual list must be re-windowed at its current offset;
  // `builder_only` asks only the lists whose rows come from a row builder.
  virtual bool virtual_needs_rewindow(Runtime& rt, bool builder_only) = 0;
  // The frame's scroll requests after the frame commit: pending row reveals,
  // reveals, scroll-to-end, page and scroll-to-key requests and the caret
  // reveal, with their bounded settle commits.
  virtual void frame_requests(Runtime& rt, Tx& tx, bool hover_call_seen) = 0;
};

class SelectionService {
 public:
  virtual ~SelectionService() = default;
  // Recomputes the virtual lists' row windows and queues their events; true when
  // a list's visible rows changed.
  virtual bool virtual_window_refresh(window_state::WindowState& window) = 0;
  // The selection-change events that this frame caused.
  virtual std::vector<InputEvent> selectable_update(window_state::WindowState& window) = 0;
  virtual void selection_collect_sync(window_state::WindowState& window, const SelectionRequest& request, bool flag) = 0;
  // True when the focused field's caret rectangle changed.
  virtual bool sync_caret(window_state::WindowState& window) = 0;
};

class LayoutReadService {
 public:
  virtual ~LayoutReadService() = default;
  virtual bool any_queued(const Runtime& rt) = 0;
  // True when the selection rectangles moved by more than 0.5 from those last
  // delivered under the selection key.
  virtual bool selection_moved(Runtime& rt) = 0;
  // Answers every queued read; true when an answer changed.
  virtual bool answer_queries(Runtime& rt) = 0;
  // Checks the image aspect ratios; true when one changed.
  virtual bool aspect_changed(Runtime& rt) = 0;
  // After the paint: queues a layout change for each element with the handler for
  // `drawn` (`on_layout_tx`, or `on_drawn_layout_tx` with the window's origin added)
  // whose rectangle moved by more than 0.5 since its last report; `silent` takes the
  // rectangles without events. True when an event was queued.
  virtual bool collect_changes(Runtime& rt, bool silent, bool drawn) = 0;
  // The window's position on the screen in points, as its host learnt it: true when
  // drawn layout changes were queued, which want a frame.
  virtual bool set_window_origin(Runtime& rt, float x, float y) = 0;
};

class FrameTiming {
 public:
  virtual ~FrameTiming() = default;
  virtual bool telemetry_on() = 0;
  // Stamps the frame start and closes a finished interaction.
  virtual void frame_start(Runtime& rt, bool events_pending) = 0;
  // A commit with these reasons runs.
  virtual void record_reasons(Runtime& rt, std::uint16_t reasons) = 0;
  virtual void frame_end(Runtime& rt, std::uint32_t text_layouts, std::size_t nodes) = 0;
  // Appends a line to the interaction log while tracing is on.
  virtual void log_interaction(window_state::WindowState& window, std::string_view line) = 0;
  // The log lines and trace samples of the frame's transaction.
  virtual void frame_log(Runtime& rt, TraceRecords& records) = 0;
  // Between the steps of a scripted run: ends the interaction being measured,
  // restarts the frame clock, hands what was measured to the exporter and
  // flushes it. Nothing while telemetry is off.
  virtual void interaction_checkpoint(Runtime& rt) = 0;
};

struct Services {
  std::unique_ptr<CommitService> commit;
  std::unique_ptr<PaintService> paint;
  std::unique_ptr<InputService> input;
  std::unique_ptr<ScrollService> scroll;
  std::unique_ptr<SelectionService> selection;
  std::unique_ptr<LayoutReadService> reads;
  std::unique_ptr<FrameTiming> timing;
};

Services minimal_services();

}  // namespace kelp::runtime
