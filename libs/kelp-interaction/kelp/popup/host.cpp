/*
 * Takes queued menus through the platform service: step opens and offers the front one, answer
 * applies what the platform wrote into the shared cell, and window_gone cancels what remains.
 * `pending` is set only while the service is showing a menu. Requests are closed through
 * apply_result, whose callback may ask for more menus, hence the loops.
 */
#include "kelp/popup/host.h"

#include <cstdio>

#include "kelp/popup/queue.h"
#include "kelp/window_state/window_state.h"

namespace kelp::popup {

namespace {

constexpr int kCancelLimit = 64;

void report(const base::Error& error) { std::fprintf(stderr, "kelp: %s\n", error.message().c_str()); }

}  // namespace

bool HostPopup::step(window_state::WindowState& rt, bool has_window, bool shown) {
  bool handled = false;
  while (true) {
    const window_state::PopupState& state = rt.popups;
    // The hold is tested before open_menu, so a held request stays unopened at the front of the
    // queue for a later step.
    if (shown && has_window && !state.open && !state.queue.empty() &&
        std::holds_alternative<window_state::KeyAnchor>(state.queue.front()->anchor) && hold_anchored && hold_anchored(rt)) {
      return true;
    }
    OpenOutcome outcome = open_menu(rt);
    if (std::holds_alternative<NothingToOpen>(outcome)) return handled;
    handled = true;
    if (has_window && service) {
      // A menu that failed to open has no OpenPopup here and falls through to the cancel below,
      // like a declined one. That removes it from the queue, and the next pass takes the request
      // behind it.
      if (auto* opened = std::get_if<window_state::OpenPopup>(&outcome)) {
        auto cell = std::make_shared<PopupAnswer>();
        if (service(*opened, cell)) {
          pending = std::move(cell);
          return true;
        }
      }
    }
    (void)apply_result(rt, std::nullopt);
  }
}

bool HostPopup::answer(window_state::WindowState& rt) {
  if (!pending) return false;
  // Leaving Taken in the cell makes an answer apply once; an answer still waiting is put back
  // unchanged.
  auto taken = std::exchange(pending->answer, Taken{});
  if (std::holds_alternative<Waiting>(taken) || std::holds_alternative<Taken>(taken)) {
    pending->answer = std::move(taken);
    return false;
  }
  // `pending` is emptied before the callback and the replayed press run, so they do not find the
  // finished menu still pending.
  const std::shared_ptr<PopupAnswer> cell = std::move(pending);
  const std::optional<std::string> id =
      std::holds_alternative<Picked>(taken) ? std::optional(std::get<Picked>(taken).id) : std::nullopt;
  // A refused id leaves the request open at the front of the queue, so it is then cancelled to let
  // later menus through.
  if (auto ok = apply_result(rt, id); !ok) {
    report(ok.error());
    (void)apply_result(rt, std::nullopt);
  }
  if (cell->replay_press && replay_press) replay_press(rt, cell->press[0], cell->press[1]);
  return true;
}

void HostPopup::window_gone(window_state::WindowState& rt) {
  if (pending) {
    pending->answer = Taken{};
    pending.reset();
  }
  for (int i = 0; i < kCancelLimit; ++i) {
    // Without an id, apply_result fails only on an empty queue, so an error here means everything
    // has been cancelled.
    if (!apply_result(rt, std::nullopt)) return;
  }
  std::fprintf(stderr, "kelp: pop-up menu callbacks kept asking for menus while their window went away; dropping %zu\n",
               rt.popups.queue.size());
  rt.popups.queue.clear();
  rt.popups.open = false;
}

}  // namespace kelp::popup
