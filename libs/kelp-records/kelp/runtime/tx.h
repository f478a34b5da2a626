#pragma once
// The handler transaction: everything application code asks of the runtime.
// Every handler call gets a fresh `Tx`; the runtime applies what must happen
// at once, then appends the transaction to its pending one, which the next
// frame drains at fixed points. A transaction belongs to the UI thread.
//
// Each field is of one of four kinds, which fix its empty value and how
// `append` merges a later transaction into an earlier one: request lists
// (appended in order), single slots (a present later value wins), flags (OR)
// and settings (empty while unset).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelp/runtime/events/input_event.h"
#include "kelp/runtime/events/input_stamp.h"
#include "kelp/runtime/file_dialog_types.h"
#include "kelp/runtime/snapshot_sink.h"
#include "kelp/runtime/tx_requests.h"
#include "kelp/runtime/window_operations.h"
#include "kelp/rewind/tape.h"

namespace kelp::runtime {

// Press button kinds; the extra buttons (middle to other) have one bit each
// in an element's accepted buttons.
enum class ButtonKind : std::uint16_t { primary = 0, secondary = 1, middle = 2, back = 3, forward = 4, other = 5 };

// The button that started a press or a drag, with an other button's raw number.
struct PressButton {
  ButtonKind kind = ButtonKind::primary;
  std::uint16_t code = 0;
  bool operator==(const PressButton&) const = default;
};

// What the input dispatch tells the handler it calls, and what the handler
// answers through it. Not carried by `append`: it belongs to one call.
struct HandlerInput {
  PressButton button;
  bool drag_replay = false;
  // Asked by `on_drag`: deliver the drag again after this long while it lasts.
  std::optional<WakeAfter> drag_repeat;
  // Where dragged files are, for a drop handler: local point, window point.
  std::optional<std::pair<el::Point, el::Point>> drop_position;
};

class Tx {
 public:
  // An empty transaction attributed to the thread's current input.
  Tx() : context(input_stamp_slot()) {}
  Tx(Tx&&) noexcept = default;
  Tx& operator=(Tx&&) noexcept = default;
  Tx(const Tx&) = delete;
  Tx& operator=(const Tx&) = delete;

  // Merges `later` into this one, field by field, and consumes it.
  void append(Tx later);
  // Called by the state adapter before it calls an application handler with this
  // transaction.
  void note_handler_call() { handlers_ran = true; }

  // --- builder operations of handlers ---
  // The application state changed: the view must be built again.
  void request_commit() { commit = true; }
  // This frame's changes apply without animation.
  void instant() { instant_flag = true; }
  void wake_after(std::uint64_t seconds, std::int32_t nanos) { wakes.push_back({seconds, nanos}); }
  void open_url(std::string url) { urls.push_back(std::move(url)); }
  // Asks which element is at a point; `reply` is called once with the answer.
  void query_point(std::optional<std::string> scope, float x, float y, bool include_transparent, PointReply reply) {
    point_queries.push_back({.scope = std::move(scope),
                             .reply = std::make_shared<std::optional<PointReply>>(std::move(reply)),
                             .x = x,
                             .y = y,
                             .include_transparent = include_transparent});
  }
  void snapshot_text(std::string key, std::string text) {
    text_snapshots.push_back({.key = std::move(key), .text = std::move(text)});
  }
  void query_text_origin(std::string key, std::uint64_t reply) {
    text_origins.push_back({.key = std::move(key), .reply = reply});
  }
  void reveal(std::string key) { reveals.push_back({.key = std::move(key)}); }
  // A reveal with its scope, centring and animation.
  void reveal_with(RevealRequest r) { reveals.push_back(std::move(r)); }
  void scroll_to_end(std::string key, bool animate) { scroll_to_ends.push_back({std::move(key), animate}); }
  void page(std::string key, std::int32_t pages) { page_requests.push_back({std::move(key), pages}); }
  void scroll_to_key(ScrollToKeyRequest r) { scroll_to_keys.push_back(std::move(r)); }
  void queue_event(InputEvent e) { events.push_back(std::move(e)); }
  void open_playground_at(std::string entry) {
    playground.push_back({.kind = PlaygroundRequestKind::OpenAt, .entry = std::move(entry)});
  }
  void rebuild(std::string key) { dirty_keys.push_back(std::move(key)); }
  void minimize() { window_operations.minimize = true; }
  void toggle_maximize() { window_operations.toggle_maximize = true; }
  void toggle_fullscreen() { window_operations.toggle_fullscreen = true; }
  // A plain close, unless a stronger one is already asked.
  // Asks the window to take a new inner size; a later request replaces it.
  void resize_window(float width, float height, bool animate) {
    window_size = WindowSizeRequest{.width = width, .height = height, .animate = animate};
  }
  void close_window() { window_operations.close = std::max(window_operations.close, CloseRequest::close); }
  // The window records its frames into `tape` from now on; none detaches it.
  void attach_rewind_tape(rewind::SharedTape tape) { rewind_tape = std::move(tape); }
  void log(std::string line);
  // Asks for a file dialog; `request.on_done` gets its answer later, a refusal included.
  void open_file_dialog(FileDialogRequest request);
  void set_clipboard_text(std::string text) { replace_content(clipboard, ClipboardContent{.text = std::move(text)}); }
  // A secret plain-text write, taken off the clipboard again after
  // `expires_after` while it is still ours; the lease tells what became of it.
  std::shared_ptr<ClipboardLease> set_clipboard_secret(std::string text, std::chrono::nanoseconds expires_after,
                                                       std::function<void()> on_report = {}) {
    auto lease = std::make_shared<ClipboardLease>(std::move(on_report));
    replace_content(clipboard, ClipboardContent{.text = std::move(text), .expires_after = expires_after, .lease = lease});
    return lease;
  }
  // The later request replaces an earlier one; `silent` changes the selection
  // without change notices.
  void select(SelectionRequest r, bool silent = false) {
    selection = std::move(r);
    selection_flag = silent;
  }

  // True when any of the four scroll request lists holds an item.
  bool has_scroll_requests() const;
  // True when the transaction asks the runtime for anything at all: a list
  // holds an item, a slot is set or a flag is raised. Kept beside `append`,
  // which names every field too.
  bool asks_anything() const;

  // --- header, not merged ---
  InputStamp context;
  // What keyboard dispatch tells the handlers it calls: the control acted on,
  // whether the key is an auto-repeat, and the physical key, if any.
  std::optional<std::string> control_name;
  bool repeat = false;
  std::optional<std::uint8_t> physical_key;
  // The desktop's activation token of the global shortcut whose handler runs,
  // set for that call only.
  std::optional<std::string> activation_token;
  // Cleared when an application handler declines a key, so that what it
  // requested is still committed.
  bool live_only = false;

  // --- request lists ---
  std::vector<std::shared_ptr<DeferredCall>> deferred;
  std::vector<PointQuery> point_queries;
  std::vector<TextFlightRequest> text_flights;
  std::vector<TextSnapshotRequest> text_snapshots;
  std::vector<TextOriginQuery> text_origins;
  std::vector<RevealRequest> reveals;
  std::vector<ScrollToEndRequest> scroll_to_ends;
  std::vector<PageRequest> page_requests;
  std::vector<ScrollToKeyRequest> scroll_to_keys;
  std::vector<std::string> dirty_keys;
  // Keys of elements to keep at their place in their scroll container while the tree
  // around them changes; taken just before each commit.
  std::vector<std::string> keep_in_place;
  std::vector<InputEvent> events;        // queued when the transaction is applied
  std::vector<InputEvent> requeue;       // put back at the front of the event queue
  std::vector<std::shared_ptr<MenuRequest>> menus;
  std::vector<FileDialogCell> file_dialogs;
  std::vector<InputRecord> input_records;
  std::vector<std::string> urls;
  std::vector<WakeAfter> wakes;
  std::vector<PlaygroundRequest> playground;
  std::vector<LandingRequest> landings;

  // --- single slots ---
  std::optional<ClipboardContent> clipboard;
  std::optional<std::string> title;
  std::optional<std::pair<std::string, std::string>> text_config;  // font families: sans, monospace
  std::optional<TraceRecords> trace;
  std::optional<SelectionRequest> selection;
  std::optional<MotionOverride> motion;       // taken only with its spring
  std::optional<SpringSpec> paint_spring;
  std::optional<rewind::SharedTape> rewind_tape;  // present: replaces the attached tape
  std::shared_ptr<SnapshotSink> snapshot_sink;     // present: replaces the window's sink
  std::optional<WindowSizeRequest> window_size;

  // --- flags (OR) ---
  bool commit = false;
  bool instant_flag = false;
  bool settle = false;          // the commit settles at once
  bool relayout_only = false;   // nothing in the view changed
  bool relayout_second = false; // as above, while the window host holds a relayout
  bool end_request = false;
  bool reset = false;
  bool clear_clipboard = false;
  bool user_scroll = false;
  bool release_focus = false;
  bool selection_flag = false;
  bool remember_focus = false;
  bool paste = false;  // the focused text field takes the clipboard text
  bool unclipped_flights = false;  // the flights this commit starts are drawn without any clip
  // An application handler was called with this transaction (the state adapter notes
  // each call): a list the commit finds reordered was reordered on purpose. Asks nothing.
  bool handlers_ran = false;
  // Window operations: minimise, toggle maximised, toggle full screen.
  WindowOperations window_operations;
  // Not carried by `append`: they hold for the handler's own transaction.
  bool no_layout_motion = false;
  bool no_hold = false;
  HandlerInput input;

  // --- settings ---
  std::optional<bool> bool_setting;          // true wins over false, set over unset
  std::optional<bool> srgb_text;             // a later set value wins
  // How the window blends: true, on sRGB-encoded values (as the colours are
  // written); false, in linear light. A later set value wins.
  std::optional<bool> srgb_blend;
  std::optional<std::uint8_t> text_rendering; // a later set value wins

  // Handlers' clipboard reads, each answered once (a request list).
  std::vector<ClipboardReadCell> clipboard_reads;
  void read_clipboard(ClipboardReadCallback callback) {
    clipboard_reads.push_back(std::make_shared<std::optional<ClipboardReadCallback>>(std::move(callback)));
  }
};

}  // namespace kelp::runtime
