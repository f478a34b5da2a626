/*
 * Keeps one open dialog and a list of waiting continuations per window, linked by id. accept
 * registers a request, take_request hands the open dialog to the host, and deliver, fail or
 * script_answer queue its answer as an event. resolve then finds the continuation by id and runs
 * it. Refusals take the same queued path, so accept itself never calls a continuation. pump drains
 * this state when the window goes away.
 */
#include "kelp/input/file_dialog/file_dialog.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "json/writer.h"

#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/dispatch/payloads.h"
#include "kelp/window_state/window_state.h"

namespace kelp::input::file_dialog {
namespace {

// The id travels in the event's word; resolve needs it to find the waiting continuation.
void queue_answer(window_state::WindowState& rt, std::uint64_t id, runtime::FileDialogResult answer) {
  runtime::InputEvent e(runtime::EventKind::file_dialog_result);
  e.word = id;
  e.payload = std::make_unique<DialogAnswerPayload>(std::move(answer));
  rt.events.push(std::move(e));
}

const char* kind_log_name(runtime::FileDialogKind kind) {
  switch (kind) {
    case runtime::FileDialogKind::Open: return "Open";
    case runtime::FileDialogKind::Save: return "Save";
    case runtime::FileDialogKind::Folder: return "Folder";
  }
  return "Open";
}

const char* kind_json_name(runtime::FileDialogKind kind) {
  switch (kind) {
    case runtime::FileDialogKind::Open: return "open";
    case runtime::FileDialogKind::Save: return "save";
    case runtime::FileDialogKind::Folder: return "folder";
  }
  return "open";
}

// One filter as the element tree writes it: its name, then its extensions.
struct FilterJson {
  const runtime::FileDialogFilter* filter = nullptr;
  void to_json(std::string& out) const {
    json::JsonObject o(out);
    o.field_str("name", filter->name);
    o.field_str_list("extensions", filter->extensions);
    o.end();
  }
};

const char* answer_name(const runtime::FileDialogResult& a) {
  // Errors are tested first because they use text for their message. For other answers a missing
  // text means the dialog was cancelled.
  if (a.kind == runtime::FileDialogResultKind::error) return "error";
  return a.text ? "path" : "cancel";
}

// Takes the first queued dialog answer out of the event queue.
std::optional<runtime::InputEvent> take_queued_answer(window_state::WindowState& rt) {
  // The queue is emptied, searched and refilled, so the remaining events keep their order.
  std::vector<runtime::QueuedEvent> all = rt.events.take();
  const auto it = std::find_if(all.begin(), all.end(), [](const runtime::QueuedEvent& q) {
    return q.event.kind == runtime::EventKind::file_dialog_result;
  });
  std::optional<runtime::InputEvent> found;
  if (it != all.end()) {
    found = std::move(it->event);
    all.erase(it);
  }
  rt.events.append(std::move(all));
  return found;
}

}  // namespace

void accept(window_state::WindowState& rt, runtime::FileDialogRequest request) {
  window_state::FileDialogState& s = rt.input.dialogs;
  const std::uint64_t id = ++s.next_id;
  // Registered before the refusals below, since a refusal also needs its continuation to be found
  // by id.
  s.waiting.push_back({.id = id, .continuation = std::move(request.on_done)});
  if (s.overlay) {
    trace(rt, "file-dialog:overlay");
    queue_answer(rt, id, {.kind = runtime::FileDialogResultKind::error, .text = kOverlay});
    return;
  }
  // The dialog already open is left untouched; just the new request is refused.
  if (s.open) {
    trace(rt, "file-dialog:busy");
    queue_answer(rt, id, {.kind = runtime::FileDialogResultKind::error, .text = kBusy});
    return;
  }
  trace(rt, std::string("file-dialog:open:") + kind_log_name(request.kind));
  s.open = window_state::OpenFileDialog{.title = std::move(request.title),
                                        .filters = std::move(request.filters),
                                        .directory = std::move(request.directory),
                                        .file_name = std::move(request.file_name),
                                        .id = id,
                                        .taken = false,
                                        .kind = request.kind};
}

std::optional<TakenDialog> take_request(window_state::WindowState& rt) {
  std::optional<window_state::OpenFileDialog>& open = rt.input.dialogs.open;
  if (!open || open->taken) return std::nullopt;
  // The dialog stays open while the host shows it, which keeps further requests refused. The host
  // therefore gets copies of the fields.
  open->taken = true;
  return TakenDialog{.title = open->title,
                     .filters = open->filters,
                     .directory = open->directory,
                     .file_name = open->file_name,
                     .id = open->id,
                     .kind = open->kind};
}

void deliver(window_state::WindowState& rt, std::uint64_t id, runtime::FileDialogResult answer) {
  std::optional<window_state::OpenFileDialog>& open = rt.input.dialogs.open;
  // An answer for another id must not close the current dialog: with dialog 7 open, an answer for
  // 6 is queued but 7 stays open.
  if (open && open->id == id) open.reset();
  queue_answer(rt, id, std::move(answer));
}

void fail(window_state::WindowState& rt, std::string message) {
  // A dialog the host has already taken yields none here and is left for the host to answer.
  const std::optional<TakenDialog> taken = take_request(rt);
  if (!taken) return;
  std::optional<window_state::OpenFileDialog>& open = rt.input.dialogs.open;
  if (open && open->id == taken->id) open.reset();
  queue_answer(rt, taken->id, {.kind = runtime::FileDialogResultKind::error, .text = std::move(message)});
}

// Returning none means success. The path may also be none, which queues a cancel. The dialog is
// closed whether or not a host took it.
std::optional<std::string> script_answer(window_state::WindowState& rt, std::optional<std::string> path) {
  std::optional<window_state::OpenFileDialog> open = std::exchange(rt.input.dialogs.open, std::nullopt);
  if (!open) return std::string(kNoDialogOpen);
  queue_answer(rt, open->id, {.kind = runtime::FileDialogResultKind::chosen, .text = std::move(path)});
  return std::nullopt;
}

// Returns false when no request waits under the id, for example on a second answer to the same
// dialog.
bool resolve(window_state::WindowState& rt, std::uint64_t id, const runtime::FileDialogResult& answer, runtime::Tx& tx) {
  auto& waiting = rt.input.dialogs.waiting;
  const auto it = std::find_if(waiting.begin(), waiting.end(), [&](const window_state::WaitingDialog& w) { return w.id == id; });
  if (it == waiting.end()) return false;
  runtime::FileDialogDone continuation = std::move(it->continuation);
  // The entry is removed before the call, so the continuation runs once and may change the list
  // without invalidating the iterator.
  waiting.erase(it);
  trace(rt, std::string("file-dialog:answer:") + answer_name(answer));
  // A request made without a callback still closes its dialog; nobody hears it.
  if (continuation) continuation(rt.handler_states(), answer, tx);
  return true;
}

// A pass cancels the open dialog, if there is one, then resolves one queued answer and applies its
// effects. A callback may ask for another dialog, which the next pass cancels in turn, so the loop
// ends when no answer is queued or after kPumpPasses passes.
void pump(window_state::WindowState& rt) {
  window_state::FileDialogState& s = rt.input.dialogs;
  for (int pass = 0; pass < kPumpPasses; ++pass) {
    if (std::optional<window_state::OpenFileDialog> open = std::exchange(s.open, std::nullopt))
      queue_answer(rt, open->id, {.kind = runtime::FileDialogResultKind::chosen, .text = std::nullopt});
    std::optional<runtime::InputEvent> e = take_queued_answer(rt);
    if (!e) return;
    runtime::Tx tx;
    const auto* payload = dynamic_cast<const DialogAnswerPayload*>(e->payload.get());
    if (payload != nullptr) resolve(rt, e->word, payload->answer, tx);
    rt.services.input->effects_apply(rt, tx);
    // What the effects leave in the transaction is kept for the commit requested below.
    rt.pending_tx.append(std::move(tx));
    rt.needs_commit = true;
  }
  std::fprintf(stderr,
               "kelp: file dialog callbacks kept asking for dialogs while their window went away; dropping %zu\n",
               s.waiting.size());
  // The pass limit was reached: the open dialog, the waiting continuations and their queued
  // answers are dropped without a call, which breaks the cycle. Other events go back into the
  // queue.
  s.open.reset();
  s.waiting.clear();
  std::vector<runtime::QueuedEvent> all = rt.events.take();
  std::erase_if(all, [](const runtime::QueuedEvent& q) { return q.event.kind == runtime::EventKind::file_dialog_result; });
  rt.events.append(std::move(all));
}

std::string to_json(const window_state::OpenFileDialog& dialog) {
  std::vector<FilterJson> filters;
  filters.reserve(dialog.filters.size());
  // The records point into dialog.filters, which outlives them here.
  for (const runtime::FileDialogFilter& f : dialog.filters) filters.push_back({.filter = &f});
  std::string out;
  json::JsonObject o(out);
  o.field_str("kind", kind_json_name(dialog.kind));
  o.field_str("title", dialog.title);
  o.field_record_list("filters", std::span<const FilterJson>(filters));
  // Directory and file name are left out of the object when unset, not written as null.
  if (dialog.directory) o.field_str("directory", dialog.directory->string());
  if (dialog.file_name) o.field_str("fileName", *dialog.file_name);
  o.end();
  return out;
}

}  // namespace kelp::input::file_dialog
