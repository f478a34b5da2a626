/*
 * Carries work from any thread to the UI thread through one locked inbox. Senders write under the
 * lock, release it and then wake the loop; the UI thread takes messages and requests in separate
 * swaps. Messages queue up, while requests are single slots, so repeats before a take collapse
 * into one. Quitting is also kept in an atomic that can be read without the lock.
 */
#include "kelp/windows/app/app_shared.h"

#include <utility>

#include "base/fatal.h"

namespace kelp::windows {
namespace {

// A holder that failed left the inbox or the waker slot half-written.
void stop_if_poisoned(bool poisoned) {
  if (poisoned) base::fatal("called `Result::unwrap()` on an `Err` value");
}

}  // namespace

void AppShared::append(AppMessage message) {
  auto inbox = inbox_.lock();
  stop_if_poisoned(inbox.poisoned());
  inbox->messages.push_back(std::move(message));
}

void AppShared::wake() {
  std::shared_ptr<const Waker> waker;
  {
    auto slot = waker_.lock();
    stop_if_poisoned(slot.poisoned());
    // The copied pointer keeps the waker alive for the call below even if `set_waker` replaces it
    // meanwhile.
    waker = *slot;
  }
  if (waker) (*waker)();
}

void AppShared::set_waker(Waker waker) {
  {
    auto slot = waker_.lock();
    stop_if_poisoned(slot.poisoned());
    *slot = std::make_shared<const Waker>(std::move(waker));
  }
  wake();
}

void AppShared::activate() {
  {
    auto inbox = inbox_.lock();
    stop_if_poisoned(inbox.poisoned());
    inbox->requests.activation = Activation{};
    inbox->requests.minimize = false;
  }
  wake();
}

void AppShared::request_redraw() {
  {
    auto inbox = inbox_.lock();
    stop_if_poisoned(inbox.poisoned());
    inbox->requests.redraw = true;
  }
  wake();
}

void AppShared::request_quit() {
  // Unlike the inbox's `quit`, which a take resets, this flag stays set, so `quitting()` still
  // answers true afterwards.
  quitting_.store(1, std::memory_order_release);
  {
    auto inbox = inbox_.lock();
    stop_if_poisoned(inbox.poisoned());
    inbox->requests.quit = true;
  }
  wake();
}

void AppShared::request_size(InnerSize size) {
  {
    auto inbox = inbox_.lock();
    stop_if_poisoned(inbox.poisoned());
    inbox->requests.size = size;
  }
  wake();
}

void AppShared::request_placement(overlay::PositionMode placement) {
  {
    auto inbox = inbox_.lock();
    stop_if_poisoned(inbox.poisoned());
    inbox->requests.placement = std::move(placement);
  }
  wake();
}

void AppShared::request_focus() {
  {
    auto inbox = inbox_.lock();
    stop_if_poisoned(inbox.poisoned());
    inbox->requests.focus = true;
  }
  wake();
}

void AppShared::clear() {
  {
    auto inbox = inbox_.lock();
    stop_if_poisoned(inbox.poisoned());
    // Acts only on a close under way: a stray call leaves `none` in place and cannot cancel a
    // later close.
    if (inbox->pending == PendingWindowRequest::close) inbox->pending = PendingWindowRequest::cancelled;
  }
  wake();
}

void AppShared::begin_close() {
  auto inbox = inbox_.lock();
  stop_if_poisoned(inbox.poisoned());
  inbox->pending = PendingWindowRequest::close;
}

bool AppShared::close_cancelled() {
  auto inbox = inbox_.lock();
  stop_if_poisoned(inbox.poisoned());
  // Resets to `none` whatever the answer, so a cancellation counts for one close only.
  return std::exchange(inbox->pending, PendingWindowRequest::none) == PendingWindowRequest::cancelled;
}

std::vector<AppMessage> AppShared::take_messages() {
  auto inbox = inbox_.lock();
  stop_if_poisoned(inbox.poisoned());
  // The lock is released on return, so messages can post more while they run; those land in the
  // new list and wait for the next take.
  return std::exchange(inbox->messages, {});
}

AppRequests AppShared::take_window_requests() {
  auto inbox = inbox_.lock();
  stop_if_poisoned(inbox.poisoned());
  return std::exchange(inbox->requests, {});
}

bool AppShared::has_pending() {
  auto inbox = inbox_.lock();
  stop_if_poisoned(inbox.poisoned());
  const AppRequests& r = inbox->requests;
  return !inbox->messages.empty() || r.activation || r.placement || r.size || r.focus || r.minimize;
}

}  // namespace kelp::windows
