/*
 * Implements the one-request channel as a State that both ends share, with a mutex over the slot
 * and the two liveness flags. The sender changes the state first and signals afterwards, so a
 * receiver woken in its reactor finds the request or the close when next() is polled. Each end
 * clears its flag when destroyed, and the other learns of it at its next call.
 */
#include "platform/linux_wayland/paste_request.h"

#include <sys/epoll.h>

#include "base/event_signal.h"

namespace talvo::platform {
namespace request_detail {
struct State {
  std::mutex lock;
  std::optional<PasteRequest> slot;
  bool sender_alive = true;
  bool receiver_alive = true;
  // Readable while a request or a close waits; the receiver's reactor watches it.
  base::EventSignal wake{"could not create the paste request channel"};
  void signal() const { wake.signal(); }
};
}  // namespace request_detail

std::pair<RequestSender, RequestReceiver> request_channel() {
  auto state = std::make_shared<request_detail::State>();
  return {RequestSender(state), RequestReceiver(state)};
}

RequestSender::~RequestSender() {
  // A moved-from sender has no state, and its end must not close the channel.
  if (!state_) return;
  {
    std::lock_guard guard(state_->lock);
    state_->sender_alive = false;
  }
  state_->signal();
}

bool RequestSender::try_send(PasteRequest request) const {
  {
    std::lock_guard guard(state_->lock);
    if (!state_->receiver_alive || state_->slot) return false;
    state_->slot = std::move(request);
  }
  state_->signal();
  return true;
}

RequestReceiver::~RequestReceiver() {
  // The watch is removed from its reactor here, so that reactor must still exist unless detach()
  // was called before.
  watch_.reset();
  if (!state_) return;
  std::lock_guard guard(state_->lock);
  state_->receiver_alive = false;
  state_->slot.reset();
}

void RequestReceiver::attach(dbus_layer::Reactor& reactor) {
  watch_ = dbus_layer::Registration(
      reactor, reactor.watch(state_->wake.fd(), EPOLLIN, [state = state_](std::uint32_t) { state->wake.consume(); }));
}

dbus_layer::Op<PasteRequest> RequestReceiver::next() {
  return dbus_layer::Op<PasteRequest>([state = state_]() -> dbus_layer::Poll<PasteRequest> {
    std::lock_guard guard(state->lock);
    // The slot is looked at before the sender's flag, so a request sent just before the sender
    // went away is still handed out.
    if (state->slot) {
      PasteRequest request = std::move(*state->slot);
      state->slot.reset();
      return request;
    }
    if (!state->sender_alive) return std::unexpected(base::Error("the paste request channel is closed"));
    return std::nullopt;
  });
}

}  // namespace talvo::platform
