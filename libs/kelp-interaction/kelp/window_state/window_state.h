#pragma once
// What the input paths (pointer, hover, keys, fields, selection, pop-ups)
// read and change of a window: its retained nodes and focus, the states each
// of them keeps, the event queue and the pending transaction. The runtime is
// built on it and hands it to them, so they depend on these records and not
// on the frame driver.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kelp/commit/apply/window_fit.h"
#include "kelp/commit/flat_list.h"
#include "kelp/window_state/field_state.h"
#include "kelp/window_state/input_state.h"
#include "kelp/window_state/secondary_press.h"
#include "kelp/window_state/key_state.h"
#include "kelp/window_state/popup_state.h"
#include "kelp/runtime/app_state.h"
#include "kelp/runtime/caption_state.h"
#include "kelp/runtime/events/clipboard_requests.h"
#include "kelp/runtime/events/event_queue.h"
#include "kelp/runtime/index/kept_nodes.h"
#include "kelp/runtime/interaction/key_fallback.h"
#include "kelp/runtime/interaction/log.h"
#include "kelp/runtime/playground_live.h"
#include "kelp/runtime/reads/wheel_gesture.h"
#include "kelp/runtime/services.h"
#include "kelp/runtime/snapshot_sink.h"
#include "kelp/runtime/tx.h"
#include "kelp/runtime/virtual/stack_state.h"
#include "kelp/runtime/window_operations.h"
#include "kelp/window_state/selection_state.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::text {
struct TextCx;
}  // namespace kelp::text

namespace kelp::window_state {

struct WindowState {
  // --- the application and the window's measures ---
  std::unique_ptr<runtime::AppState> state;
  std::unique_ptr<text::TextCx> text_cx;
  std::array<float, 2> viewport{};  // width, height in points
  float scale = 1.0f;
  std::unique_ptr<kelp_motion::Scene> motion;  // the motion store is `motion->store`
  runtime::Services services;

  // --- clock ---
  double clock = 0.0;
  std::optional<std::chrono::steady_clock::time_point> start_instant;  // absent: virtual time
  std::vector<double> wake_deadlines;  // total order, no duplicates

  // --- frame work ---
  std::optional<runtime::HeldPress> held_press;
  std::vector<runtime::DelayedHover> delayed_hovers;
  runtime::EventQueue events;
  runtime::Tx pending_tx;
  runtime::ClipboardRequests clipboard;  // left by frames for the window host
  std::uint64_t commit_count = 0;
  bool needs_commit = true;
  bool reduced_motion = false;
  std::unique_ptr<runtime::PlaygroundLive> playground_live;
  runtime::virtual_list::VirtualStacks virtual_stacks;
  std::uint64_t commit_generation = 0;

  // --- interaction log ---
  runtime::interaction::InteractionLog interaction_log;
  bool log_lines = true;        // input paths write their trace lines
  bool trace_attached = false;  // a tooling trace takes the log
  runtime::interaction::WindowKeyHook key_hook = nullptr;
  bool keyboard_ready = true;  // keyboard dispatch lets keys fall back to the hook

  // --- retained state ---
  commit::FlatList nodes;
  // How `nodes` came from the list before them, which the kept node lists follow.
  runtime::ListSuccession node_succession;
  std::optional<std::string> focused_key;
  bool pointer_focus = false;  // the focus came from the input dispatcher
  bool opens_links = false;
  std::vector<std::string> opened_urls;
  window_state::InputState input;  // hit records, modal mask, retained fields, gesture
  window_state::KeyState key_state;  // focus record, exit mask, key-up tracking, window focus
  window_state::PressFlags secondary_flags;  // what a secondary press left for its release
  window_state::PopupState popups;
  window_state::FieldState fields;  // text-edit mark, caret
  kelp::window_state::Selection selection;  // the text selection and its notices
  runtime::WheelGesture wheel;

  // --- window title ---
  // The title handlers last asked for; the window host gives it to the
  // platform window and clears the flag.
  std::optional<std::string> title;
  bool title_changed = false;

  // --- window operations ---
  // What handlers asked of the platform window: read and cleared by the
  // window host's synchronisation.
  runtime::WindowOperations window_operations;
  // The size handlers last asked of the window, with its spring when it is
  // to move there animated: taken by the window host after the frame.
  std::optional<commit::apply::ResizeRequest> window_resize;

  // --- caption ---
  // Present while the window draws its own decorations: the commit builds
  // the caption buttons from it.
  std::optional<runtime::CaptionState> caption;

  // --- rewind tape ---
  // While present, every painted frame is recorded into it.
  rewind::SharedTape rewind_tape;

  // --- text colours ---
  // Set by handlers: text colours are encoded from linear light to sRGB
  // before they are drawn.
  bool srgb_text = false;
  // The blending a handler asked the window for (true: on sRGB-encoded
  // values); none: as the window was declared. The host switches its surface
  // and renderer to it before the next frame it draws.
  std::optional<bool> srgb_blend_asked;
  // Where each painted frame leaves a copy of its nodes, when a handler gave one.
  std::shared_ptr<runtime::SnapshotSink> snapshot_sink;

  el::StateRef state_ref() const { return state->ref(); }
  // The application's state, or the staged story's under a live playground.
  el::HandlerStates handler_states() const {
    return runtime::playground::state_ref(state_ref(), playground_live ? &playground_live->record : nullptr);
  }
  bool on_virtual_time() const { return !start_instant.has_value(); }
  // Inserts base + each duration into `wake_deadlines` at its place, skipping
  // values already present.
  void add_wake_deadlines(std::span<const runtime::WakeAfter> durations, double base);
  // Opens the URLs, or records them for the host when the runtime does not
  // open links itself.
  void open_urls(std::vector<std::string> urls);
  // Wheel gestures: the id of the gesture a wheel event starts (the previous one's when
  // it continues it), its end, and its abandonment.
  std::uint64_t wheel_begin();
  void wheel_end();
  void wheel_cancel();
};

}  // namespace kelp::window_state
