#pragma once
// The paste service's request channel: room for one request, a sender that never
// waits, and a receiver that the service thread's reactor wakes.

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/error.h"
#include "dbus_layer/async.h"

namespace talvo::platform {

struct PasteRequest {
  std::string text;
  std::uint64_t generation = 0;
};

namespace request_detail {
struct State;
}

class RequestSender {
 public:
  RequestSender(RequestSender&&) noexcept = default;
  RequestSender& operator=(RequestSender&&) noexcept = default;
  ~RequestSender();
  // False at once when the channel is full or its receiver is gone.
  bool try_send(PasteRequest request) const;

 private:
  friend std::pair<RequestSender, class RequestReceiver> request_channel();
  explicit RequestSender(std::shared_ptr<request_detail::State> state) : state_(std::move(state)) {}
  std::shared_ptr<request_detail::State> state_;
};

class RequestReceiver {
 public:
  RequestReceiver(RequestReceiver&&) noexcept = default;
  RequestReceiver& operator=(RequestReceiver&&) noexcept = default;
  ~RequestReceiver();
  // Lets sends wake `reactor`; before the first wait.
  void attach(dbus_layer::Reactor& reactor);
  // Before that reactor goes away.
  void detach() { watch_.reset(); }
  // The next request; the channel's closed error once the sender is gone and nothing is left.
  dbus_layer::Op<PasteRequest> next();

 private:
  friend std::pair<RequestSender, RequestReceiver> request_channel();
  explicit RequestReceiver(std::shared_ptr<request_detail::State> state) : state_(std::move(state)) {}
  std::shared_ptr<request_detail::State> state_;
  dbus_layer::Registration watch_;
};

std::pair<RequestSender, RequestReceiver> request_channel();

}  // namespace talvo::platform
