#include "kelp/runtime/effects/apply.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelp/clipboard/flush_pending.h"
#include "kelp/el/wipe.h"
#include "kelp/input/file_dialog/file_dialog.h"
#include "kelp/input/point_queries.h"
#include "kelp/input/queue.h"
#include "kelp/input/text_target.h"
#include "kelp/keys/focus.h"
#include "kelp/keys/host_queue.h"
#include "kelp/popup/queue.h"
#include "kelp/runtime/file_dialog_request.h"
#include "kelp/text/text_cx.h"
#include "kelp/window_state/window_state.h"

namespace kelp::runtime::effects {
namespace {

// A handler's synthetic keys are queued as the host queues keys: Escape
// during a drag ends the drag instead, and a key that is not queued has its
// text wiped before it goes. Other events are queued as they are.
void queue_tx_events(window_state::WindowState& rt, Tx& tx) {
  for (InputEvent& e : tx.events) {
    auto* key = e.kind == EventKind::key ? dynamic_cast<input::KeyPayload*>(e.payload.get()) : nullptr;
    if (key == nullptr) {
      rt.events.push(std::move(e));
      continue;
    }
    if (!input::queue_event(rt, std::move(key->key), e.flag)) {
      if (auto* text = std::get_if<el::TextKey>(&key->key.key)) el::wipe(text->text);
    }
  }
  tx.events.clear();
  if (tx.requeue.empty()) return;
  std::vector<QueuedEvent> front;
  front.reserve(tx.requeue.size());
  for (InputEvent& e : tx.requeue) front.push_back({.event = std::move(e), .stamp = input_stamp_slot()});
  tx.requeue.clear();
  rt.events.requeue_front(std::move(front));
}

// A clear drops a pending secret write (one with an expiry), which must not
// reach the clipboard after it; its lease hears that it was cleared. A plain
// write stays pending and is made after the clear. This follows the clipboard's
// own rule for a clear merged into a transaction; the handler-request rule
// that drops a pending write carrying a rich payload instead would let an
// expiring password outlive the clear that meant to remove it, and drop a
// rich copy the handler made after asking for the clear.
void drop_secret_on_clear(runtime::ClipboardRequests& pending, const Tx& tx) {
  if (!tx.clear_clipboard || !pending.write || !pending.write->expires_after) return;
  const std::shared_ptr<ClipboardLease> lease = std::move(pending.write->lease);
  pending.write.reset();
  if (lease) lease->report({.kind = ClipboardStatusKind::Cleared, .error = {}});
}

// A paste goes to the focused element when it edits text; otherwise it has
// no target, and the window's text receiver may take it.
void take_paste_request(window_state::WindowState& rt, Tx& tx) {
  if (!std::exchange(tx.paste, false)) return;
  std::optional<std::string> target;
  if (input::elements::current_handlers(rt) != nullptr) target = rt.focused_key;
  rt.input.paste_request.emplace(std::move(target));
}

// A handler turn's clipboard work becomes the window's, for the host to hand
// to the clipboard: the clear before the write it may be followed by, then
// the paste, then the reads.
void take_clipboard_requests(window_state::WindowState& rt, Tx& tx) {
  drop_secret_on_clear(rt.clipboard, tx);
  rt.clipboard.take_clear_and_write(tx);
  take_paste_request(rt, tx);
  rt.clipboard.take_reads(tx);
}

// Each cell is taken once: a cell whose request was already taken is skipped.
void accept_tx_file_dialogs(window_state::WindowState& rt, Tx& tx) {
  for (FileDialogCell& cell : std::exchange(tx.file_dialogs, {})) {
    if (!cell) continue;
    std::optional<FileDialogRequest> request = std::exchange(cell->request, std::nullopt);
    cell.reset();
    if (request) input::file_dialog::accept(rt, std::move(*request));
  }
}

// Dropping the keyboard focus keeps the focus-visible mode as it is.
void drop_focus_on_request(window_state::WindowState& rt, Tx& tx) {
  if (!std::exchange(tx.release_focus, false) || !rt.focused_key) return;
  focus::set_focus(rt, std::nullopt, rt.key_state.focus.focus_visible);
  rt.needs_commit = true;
}

// An unchanged title is dropped without a change for the host.
void take_title_request(window_state::WindowState& rt, Tx& tx) {
  std::optional<std::string> title = std::exchange(tx.title, std::nullopt);
  if (!title || rt.title == title) return;
  rt.title = std::move(title);
  rt.title_changed = true;
}

// A transaction's sink replaces the window's, releasing the earlier one.
void take_snapshot_sink(window_state::WindowState& rt, Tx& tx) {
  if (tx.snapshot_sink) rt.snapshot_sink = std::exchange(tx.snapshot_sink, nullptr);
}

// A new text rendering mode switches the window's glyphs at once; a font
// pair that differs from the thread's hands the families over, and the
// frame's text step reloads the text system and drops what was shaped with
// the old ones; the sRGB text switch changes how text colours are drawn.
// Values equal to the current ones change nothing.
void take_text_settings(window_state::WindowState& rt, Tx& tx) {
  const std::optional<std::uint8_t> mode = std::exchange(tx.text_rendering, std::nullopt);
  if (mode && rt.text_cx && text::set_render_mode(*rt.text_cx, *mode)) rt.needs_commit = true;
  std::optional<std::pair<std::string, std::string>> fonts = std::exchange(tx.text_config, std::nullopt);
  if (fonts && text::set_thread_font_setting(std::move(fonts->first), std::move(fonts->second))) {
    rt.needs_commit = true;
  }
  const std::optional<bool> srgb = std::exchange(tx.srgb_text, std::nullopt);
  if (srgb && *srgb != rt.srgb_text) {
    rt.srgb_text = *srgb;
    rt.needs_commit = true;
  }
  // A new blending reaches the window at its next frame, whose view is built
  // in the colours of the new blending.
  const std::optional<bool> blend = std::exchange(tx.srgb_blend, std::nullopt);
  if (blend && blend != rt.srgb_blend_asked) {
    rt.srgb_blend_asked = blend;
    rt.needs_commit = true;
  }
}

// A transaction's tape replaces the one the window records into.
void take_rewind_tape(window_state::WindowState& rt, Tx& tx) {
  std::optional<rewind::SharedTape> tape = std::exchange(tx.rewind_tape, std::nullopt);
  if (tape) rt.rewind_tape = std::move(*tape);
}

// A size request moves the window on a spring only when it asks to, its
// transaction is not instant and the window's motion is not reduced: the
// transaction's own spring, else 0.3 s without bounce. A later request
// replaces a pending one.
void take_window_size(window_state::WindowState& rt, Tx& tx) {
  const std::optional<WindowSizeRequest> asked = std::exchange(tx.window_size, std::nullopt);
  if (!asked) return;
  std::optional<commit::apply::ResizeSpring> spring;
  if (asked->animate && !tx.instant_flag && !rt.reduced_motion) {
    spring = commit::apply::ResizeSpring{};
    if (tx.motion && tx.motion->spring) spring = commit::apply::ResizeSpring{tx.motion->spring->duration, tx.motion->spring->bounce};
  }
  const std::uint8_t carried = rt.window_resize ? rt.window_resize->carried : 0;
  rt.window_resize = commit::apply::ResizeRequest{
      .width = asked->width, .height = asked->height, .spring = spring, .animate = asked->animate, .carried = carried};
  rt.needs_commit = true;
}

}  // namespace

void take_playground_requests(window_state::WindowState& rt, Tx& tx) {
  if (tx.playground.empty()) return;
  std::vector<PlaygroundRequest> requests = std::exchange(tx.playground, {});
  tx.instant_flag = true;
  if (!rt.playground_live) return;
  rt.playground_live->take_requests(std::move(requests));
  rt.needs_commit = true;
}

void apply(window_state::WindowState& rt, Tx& tx) {
  // Handlers hear which element is under a point before anything else moves.
  input::answer_point_queries(rt, tx);
  rt.window_operations.merge(std::exchange(tx.window_operations, {}));
  queue_tx_events(rt, tx);
  rt.needs_commit |= std::exchange(tx.commit, false);
  // Playground requests make the whole transaction instant, the window size
  // it asks for included.
  take_playground_requests(rt, tx);
  // Forgotten keys stay in the transaction: the next commit forgets what its
  // memo table keeps for them (each key at the start of a path or after a
  // "/") before its view runs, which builds them again. Nothing reads the
  // table between this step and that commit.
  rt.needs_commit |= !tx.dirty_keys.empty();
  if (!tx.urls.empty()) rt.open_urls(std::exchange(tx.urls, {}));
  // A paste finds its target before a blur of the same turn drops the focus.
  take_clipboard_requests(rt, tx);
  popup::take_requests(rt, tx);
  accept_tx_file_dialogs(rt, tx);
  take_text_settings(rt, tx);
  take_snapshot_sink(rt, tx);
  take_rewind_tape(rt, tx);
  drop_focus_on_request(rt, tx);
  take_title_request(rt, tx);
  take_window_size(rt, tx);
  // A runtime with a clipboard of its own has its clipboard work served now.
  kelp::clipboard::flush_pending(rt);
}

}  // namespace kelp::runtime::effects
