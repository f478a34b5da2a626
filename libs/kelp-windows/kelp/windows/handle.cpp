/*
 * Sends wake requests to the event loop, or keeps them until there is one. The proxy, the index
 * and the pending list change together under one lock, and each access checks first that the lock
 * is not poisoned. request defers or sends, attach replays the deferred kinds, and take_pending
 * hands them to the caller instead.
 */
#include "kelp/windows/handle.h"

#include <utility>

#include "base/fatal.h"

namespace kelp::windows {

void WindowHandle::check(const base::PoisonLock<State>::Guard& guard) {
  if (guard.poisoned()) base::fatal("called `Result::unwrap()` on an `Err` value");
}

void WindowHandle::request(WakeKind kind) {
  auto state = state_.lock();
  check(state);
  if (!state->proxy) return state->pending.push_back(kind);
  // A loop that has gone drops the event.
  static_cast<void>(state->proxy->send(WakeEvent{.kind = kind, .host = state->index}));
}

void WindowHandle::attach(std::shared_ptr<LoopProxy> proxy, std::size_t index) {
  auto state = state_.lock();
  check(state);
  // The replay happens under the lock, so no later request overtakes it.
  for (const WakeKind kind : std::exchange(state->pending, {})) {
    static_cast<void>(proxy->send(WakeEvent{.kind = kind, .host = index}));
  }
  // The proxy is stored only after the replay, because the move leaves the parameter null.
  state->proxy = std::move(proxy);
  state->index = index;
}

std::vector<WakeEvent> WindowHandle::take_pending() {
  std::vector<WakeKind> kinds;
  {
    auto state = state_.lock();
    check(state);
    kinds = std::exchange(state->pending, {});
  }
  // The events are built after the lock is released, so other threads can make requests meanwhile.
  std::vector<WakeEvent> events;
  events.reserve(kinds.size());
  for (const WakeKind kind : kinds) events.push_back(WakeEvent{.kind = kind, .host = 0});
  return events;
}

bool WindowHandle::has_pending() {
  auto state = state_.lock();
  check(state);
  return !state->pending.empty();
}

}  // namespace kelp::windows
