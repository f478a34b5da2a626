#pragma once
// The UI runtime of one window: the main window, an overlay, or a window of a
// tooling run. It owns the window's retained nodes, the motion store, the
// event queue, the frame clock and the live-value subscriptions, and moves
// forward only through `frame`. It belongs to the UI thread that built it;
// other threads reach it only through its wake handle. No per-thread slot
// holds a runtime: views read its settings through the view context each
// commit sets up, and handlers receive the states and a `Tx`.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/index/tree_index.h"
#include "kelp/el/color.h"
#include "kelp/el/control.h"
#include "kelp/el/scroll_bar_context.h"
#include "kelp/runtime/app_state.h"
#include "kelp/runtime/commit_reason.h"
#include "kelp/runtime/events/clipboard_requests.h"
#include "kelp/runtime/events/event_queue.h"
#include "kelp/runtime/events/inbox.h"
#include "kelp/runtime/index/kept_nodes.h"
#include "kelp/runtime/interaction/names.h"
#include "kelp/runtime/interaction/rebuilt.h"
#include "kelp/runtime/live/live_cell.h"
#include "kelp/runtime/live/node_sources.h"
#include "kelp/runtime/live/wake_handle.h"
#include "kelp/runtime/playground_live.h"
#include "kelp/runtime/reads/layout_reads.h"
#include "kelp/paint/feed/text_flights.h"
#include "kelp/paint/pass/time_step.h"
#include "kelp/runtime/reads/text_snapshot.h"
#include "kelp/runtime/root_view.h"
#include "kelp/runtime/services.h"
#include "kelp/runtime/tx.h"
#include "kelp/window_state/window_state.h"
#include "kelp_layout/store.h"
#include "kelp_motion/clock.h"
#include "kelp_motion/looping.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::commit::memo {
class MemoTable;
}  // namespace kelp::commit::memo

namespace kelp::text {
struct TextCx;
}  // namespace kelp::text

namespace kelp::runtime {

// The window's description from the application declaration.
struct WindowDescription {
  std::string title;
  bool transparent = false;
};

// The application's per-frame tick: true when the state changed.
using Tick = std::function<bool(el::StateRef, Tx&, double clock)>;

// Animations must reach `motion_target` (animation time) by `wake_at` (clock).
struct MotionWake {
  double wake_at = 0.0;
  double motion_target = 0.0;
};

// What the last frame did with `poll_skip`: whether it skipped the tick, and
// the poll's clock.
struct PollSkipped {
  bool skipped = false;
  double clock = 0.0;
};


// The window settings a frame callback last asked for; none until one asks.
// A request equal to the value here changes nothing and wants no frame.
struct WindowSettings {
  std::optional<bool> bool_setting;
  std::optional<std::uint8_t> text_rendering;
  std::optional<std::pair<std::string, std::string>> text_config;  // font families: sans, monospace
};

// Frame-request bits read by the host.
namespace frame_request {
inline constexpr std::uint16_t live_pending = 1u << 8;
inline constexpr std::uint16_t unsettled = 1u << 9;
}  // namespace frame_request

// A window's text rendering mode no host has written.
inline constexpr std::uint8_t kNoTextRenderMode = 255;
inline constexpr double kMinSubFrame = 0.016667;
inline constexpr int kUnsettledLimit = 12;
inline constexpr int kReadStreakLimit = 3;

class Runtime : public window_state::WindowState {
 public:
  Runtime(WindowDescription description, RootView root_view, std::unique_ptr<AppState> state, bool dark,
          std::unique_ptr<text::TextCx> text_cx, float width, float height, float scale,
          Services services = minimal_services());
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // --- frame ---
  // One frame; on virtual time a long step is split so that every due wake
  // deadline gets a sub-frame ending at its own time. The result: whether
  // another frame is wanted soon.
  bool frame(double advance, double paint_advance);
  // One sub-frame of `span` seconds; only `frame` calls it.
  bool drive_frame(double span, double advance, double paint_advance);

  // Between the steps of a scripted run: closes and exports the interaction
  // the last step started, so that the next one is measured from now.
  void interaction_checkpoint();

  // --- wake-up and live values ---
  void set_waker(live::WakeHandle::Waker waker);
  void set_active(bool active);
  void rebind_nodes();
  bool apply_live_values(bool force);

  // --- helpers the frame and its neighbours share ---
  // Whether the frame root's background is dark; none for a transparent window, a
  // missing root or a background that is not opaque enough.
  std::optional<bool> frame_root_is_dark() const;
  // Takes the text flight and snapshot requests and text-origin queries of `tx`:
  // each names a text element by a key its key path ends with; answered ones land
  // in `new_text_flights`, `text_snapshots` and `text_origins`, the others are
  // dropped.
  void snapshot_texts(Tx& tx);
  // Runs one commit carrying `reasons`, recording them for the frame and
  // the open interaction.
  void run_commit(std::uint16_t reasons, Tx& tx);
  // A commit with a fresh transaction and no reasons, then a scroll step of 0:
  // what the scroll requests run while virtual lists re-window.
  void settle_commit();

  // --- construction ---
  WindowDescription description;
  RootView root_view;
  bool dark = true;
  kelp_layout::store::LayoutStore layout_store;
  // Behind a pointer: the few sources that read it include the table, the
  // many that include the runtime do not.
  std::unique_ptr<commit::memo::MemoTable> memo;
  std::uint64_t serial = 0;
  std::array<el::Color, 2> accent{};       // light, dark
  std::array<el::Color, 2> accent_half{};  // the same at alpha 0.5
  // The window's text rendering mode as its host last wrote it, and as the
  // text context last took it (`apply_text_render_mode`); kNoTextRenderMode: none.
  std::uint8_t text_render_mode = kNoTextRenderMode;
  std::uint8_t applied_text_render_mode = kNoTextRenderMode;

  // --- frame clock ---
  // The motion time, its scale and the step waiting for the paint pass; the
  // motion store's clock follows it and its node clocks step in the paint pass.
  kelp::paint::pass::MotionTime motion_time;
  double paint_lead = 0.0;
  std::optional<MotionWake> motion_wake;
  std::optional<double> poll_skip;
  PollSkipped poll_skipped;
  kelp_motion::MotionClock motion_clock;
  kelp_motion::Loops loops;

  // --- frame work ---
  Tick tick;
  std::optional<InputEvent> pending_drag_end;
  std::shared_ptr<Inbox> inbox;
  std::vector<QueuedEvent> deferred_events;
  bool deferred_requeued = false;
  std::uint64_t open_drags = 0;
  bool animating = false;
  std::uint16_t frame_requests = 0;
  std::uint16_t frame_reasons = 0;
  std::uint16_t commit_reasons = 0;
  bool needs_relayout = false;
  bool settle_pending = false;
  bool instant_frame = false;
  bool skip_paint_advance = false;
  // A scroll step of this frame has judged which containers move in it.
  bool scroll_judged = false;
  bool paint_advance_skipped = false;  // the value the paint pass reads
  std::int32_t unsettled_streak = 0;
  std::int32_t read_streak = 0;
  bool read_changed = false;
  bool caret_sync = false;
  bool reveal_caret = false;
  bool aspect_watch = false;
  // Paint works out when a visible sequence next needs a frame; clear: it
  // asks for none.
  bool sequence_wakes = true;
  // The shortest step of the stepped sequences the last paint saw, seconds.
  std::optional<float> min_step;
  bool view_unchanged = false;
  bool hover_refresh = false;
  bool relayout_hold = false;
  std::uint32_t frame_text_layouts = 0;
  std::vector<commit::NodeId> frame_nodes;  // filled by the apply, emptied per frame

  // --- live values ---
  std::shared_ptr<live::WakeHandle> wake_handle;
  std::vector<std::shared_ptr<live::LiveSubscription>> subscriptions;
  bool active = true;
  bool live_dirty = false;
  // The generation of each node's live text last shown, by node id.
  std::unordered_map<commit::NodeId, std::uint64_t> live_text_seen;
  // The nodes that read a live text or have bindings, kept while the node list stands.
  KeptNodes live_readers{live::reads_live};

  // --- interaction ---
  interaction::names::NameInterner names;
  std::vector<interaction::ReusedRange> reused_ranges;  // refilled by each commit apply

  // --- key index and layout reads ---
  kelp_layout::KeyIndex key_index;
  commit::index::TreeIndex tree;  // paint order and top layer
  LayoutReads layout_reads;
  layout_read::LayoutChanges layout_changes;

  // --- paint ---
  // The window's own focus ring (colour, width, offset), drawn round the focused element
  // in place of the appearance's default ring; absent: the default.
  std::optional<el::FocusRing> focus_ring_style;

  // --- text snapshots ---
  std::vector<TextSnapshot> text_snapshots;     // read by paint
  std::vector<TextOriginAnswer> text_origins;
  // Text flights the frame's requests started; the paint takes them.
  std::vector<kelp::paint::feed::TextFlight> new_text_flights;

  // --- scroll bars ---
  // How the kit's scroll bars of this window show, told to them while its view
  // is built: the mode, whether automatic mode hides idle bars, and whether a
  // press on a track moves the thumb there instead of paging.
  el::ScrollBarMode scroll_bar_mode = el::ScrollBarMode::WhenScrolling;
  bool scroll_bars_hide_when_automatic = true;
  bool track_click_jumps = false;

  // --- window ---
  // The window-active flags an overlay keeps asserting while it shows.
  std::array<bool, 3> window_active{};
  WindowSettings window_settings;
};

}  // namespace kelp::runtime
