#pragma once
// A queue of bounded length between many senders and one receiver; sending
// never waits: a full queue or a gone receiver refuses the value.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <utility>

#include "base/channel.h"

namespace talvo::latency {

namespace bounded_detail {
template <class T>
struct State {
  explicit State(std::size_t capacity) : capacity(capacity) {}
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<T> queue;
  std::size_t capacity;
  std::size_t senders = 1;
  bool receiver_alive = true;
};
}  // namespace bounded_detail

template <class T>
class BoundedSender {
 public:
  explicit BoundedSender(std::shared_ptr<bounded_detail::State<T>> state) : state_(std::move(state)) {}
  BoundedSender(const BoundedSender& other) : state_(other.state_) {
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
  }
  BoundedSender(BoundedSender&&) noexcept = default;
  BoundedSender& operator=(const BoundedSender&) = delete;
  BoundedSender& operator=(BoundedSender&&) = delete;
  ~BoundedSender() {
    if (!state_) return;
    bool last;
    {
      std::lock_guard lock(state_->mutex);
      last = --state_->senders == 0;
    }
    if (last) state_->ready.notify_all();
  }

  // False, and the value dropped, when the queue is full or the receiver is gone.
  bool try_send(T value) const {
    {
      std::lock_guard lock(state_->mutex);
      if (!state_->receiver_alive || state_->queue.size() >= state_->capacity) return false;
      state_->queue.push_back(std::move(value));
    }
    state_->ready.notify_one();
    return true;
  }

 private:
  std::shared_ptr<bounded_detail::State<T>> state_;
};

template <class T>
class BoundedReceiver {
 public:
  explicit BoundedReceiver(std::shared_ptr<bounded_detail::State<T>> state) : state_(std::move(state)) {}
  BoundedReceiver(BoundedReceiver&&) noexcept = default;
  ~BoundedReceiver() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->receiver_alive = false;
    state_->queue.clear();
  }

  // The next value within `timeout`; closed once every sender is gone and the queue is empty.
  template <class Rep, class Period>
  std::expected<T, base::RecvError> recv_for(std::chrono::duration<Rep, Period> timeout) {
    std::unique_lock lock(state_->mutex);
    state_->ready.wait_for(lock, timeout, [&] { return !state_->queue.empty() || state_->senders == 0; });
    if (!state_->queue.empty()) {
      T value = std::move(state_->queue.front());
      state_->queue.pop_front();
      return value;
    }
    return std::unexpected(state_->senders == 0 ? base::RecvError::closed : base::RecvError::timeout);
  }

 private:
  std::shared_ptr<bounded_detail::State<T>> state_;
};

template <class T>
std::pair<BoundedSender<T>, BoundedReceiver<T>> bounded_channel(std::size_t capacity) {
  auto state = std::make_shared<bounded_detail::State<T>>(capacity);
  return {BoundedSender<T>(state), BoundedReceiver<T>(state)};
}

}  // namespace talvo::latency
