#include "platform/linux_wayland/paste_request.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "base/fatal.h"

namespace talvo::platform {
namespace request_detail {
struct State {
  std::mutex lock;
  std::optional<PasteRequest> slot;
  bool sender_alive = true;
  bool receiver_alive = true;
  int wake = -1;  // an eventfd the receiver's reactor watches
  State() {
    wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) base::fatal("could not create the paste request channel");
  }
  ~State() { ::close(wake); }
  void signal() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake, &one, sizeof one);
  }
};
}  // namespace request_detail

std::pair<RequestSender, RequestReceiver> request_channel() {
  auto state = std::make_shared<request_detail::State>();
  return {RequestSender(state), RequestReceiver(state)};
}

RequestSender::~RequestSender() {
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
  watch_.reset();
  if (!state_) return;
  std::lock_guard guard(state_->lock);
  state_->receiver_alive = false;
  state_->slot.reset();
}

void RequestReceiver::attach(dbus_layer::Reactor& reactor) {
  const int fd = state_->wake;
  watch_ = dbus_layer::Registration(reactor, reactor.watch(fd, EPOLLIN, [fd](std::uint32_t) {
                                      std::uint64_t count = 0;
                                      [[maybe_unused]] auto n = ::read(fd, &count, sizeof count);
                                    }));
}

dbus_layer::Op<PasteRequest> RequestReceiver::next() {
  return dbus_layer::Op<PasteRequest>([state = state_]() -> dbus_layer::Poll<PasteRequest> {
    std::lock_guard guard(state->lock);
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
