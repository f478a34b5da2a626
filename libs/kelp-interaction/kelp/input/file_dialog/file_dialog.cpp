#include "kelp/input/file_dialog/file_dialog.h"

#include <algorithm>
#include <cstdio>

#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/dispatch/payloads.h"
#include "kelp/window_state/window_state.h"

namespace kelp::input::file_dialog {
namespace {

void queue_answer(window_state::WindowState& rt, std::uint64_t id, window_state::DialogAnswer answer) {
  runtime::InputEvent e(runtime::EventKind::file_dialog_result);
  e.word = id;
  e.payload = std::make_unique<DialogAnswerPayload>(std::move(answer));
  rt.events.push(std::move(e));
}

const char* answer_name(const window_state::DialogAnswer& a) {
  if (a.kind == window_state::DialogAnswerKind::error) return "error";
  return a.text ? "path" : "cancel";
}

// Takes the first queued dialog answer out of the event queue.
std::optional<runtime::InputEvent> take_queued_answer(window_state::WindowState& rt) {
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

std::optional<std::uint64_t> request(window_state::WindowState& rt, std::shared_ptr<runtime::FileDialogRequest> r,
                                     window_state::DialogContinuation continuation) {
  window_state::FileDialogState& s = rt.input.dialogs;
  if (s.open) return std::nullopt;
  const std::uint64_t id = ++s.next_id;
  s.open = window_state::OpenDialog{.id = id, .request = std::move(r), .taken = false};
  s.waiting.push_back({.id = id, .continuation = std::move(continuation)});
  return id;
}

std::optional<TakenRequest> take_request(window_state::WindowState& rt) {
  std::optional<window_state::OpenDialog>& open = rt.input.dialogs.open;
  if (!open || open->taken) return std::nullopt;
  open->taken = true;
  return TakenRequest{.id = open->id, .request = open->request};
}

void deliver(window_state::WindowState& rt, std::uint64_t id, window_state::DialogAnswer answer) {
  std::optional<window_state::OpenDialog>& open = rt.input.dialogs.open;
  if (open && open->id == id) open.reset();
  queue_answer(rt, id, std::move(answer));
}

void fail(window_state::WindowState& rt, std::string message) {
  const std::optional<TakenRequest> taken = take_request(rt);
  if (!taken) return;
  std::optional<window_state::OpenDialog>& open = rt.input.dialogs.open;
  if (open && open->id == taken->id) open.reset();
  queue_answer(rt, taken->id, {.kind = window_state::DialogAnswerKind::error, .text = std::move(message)});
}

std::optional<std::string> script_answer(window_state::WindowState& rt, std::optional<std::string> path) {
  std::optional<window_state::OpenDialog> open = std::exchange(rt.input.dialogs.open, std::nullopt);
  if (!open) return std::string(kNoDialogOpen);
  queue_answer(rt, open->id, {.kind = window_state::DialogAnswerKind::chosen, .text = std::move(path)});
  return std::nullopt;
}

bool resolve(window_state::WindowState& rt, std::uint64_t id, const window_state::DialogAnswer& answer, runtime::Tx& tx) {
  auto& waiting = rt.input.dialogs.waiting;
  const auto it = std::find_if(waiting.begin(), waiting.end(), [&](const window_state::WaitingDialog& w) { return w.id == id; });
  if (it == waiting.end()) return false;
  window_state::DialogContinuation continuation = std::move(it->continuation);
  waiting.erase(it);
  trace(rt, std::string("file-dialog:answer:") + answer_name(answer));
  continuation(rt.handler_states(), answer, tx);
  return true;
}

void pump(window_state::WindowState& rt) {
  window_state::FileDialogState& s = rt.input.dialogs;
  for (int pass = 0; pass < kPumpPasses; ++pass) {
    if (std::optional<window_state::OpenDialog> open = std::exchange(s.open, std::nullopt))
      queue_answer(rt, open->id, {.kind = window_state::DialogAnswerKind::chosen, .text = std::nullopt});
    std::optional<runtime::InputEvent> e = take_queued_answer(rt);
    if (!e) return;
    runtime::Tx tx;
    const auto* payload = dynamic_cast<const DialogAnswerPayload*>(e->payload.get());
    if (payload != nullptr) resolve(rt, e->word, payload->answer, tx);
    rt.services.input->effects_apply(rt, tx);
    rt.pending_tx.append(std::move(tx));
    rt.needs_commit = true;
  }
  std::fprintf(stderr,
               "kelp: file dialog callbacks kept asking for dialogs while their window went away; dropping %zu\n",
               s.waiting.size());
  s.open.reset();
  s.waiting.clear();
  std::vector<runtime::QueuedEvent> all = rt.events.take();
  std::erase_if(all, [](const runtime::QueuedEvent& q) { return q.event.kind == runtime::EventKind::file_dialog_result; });
  rt.events.append(std::move(all));
}

}  // namespace kelp::input::file_dialog
