#pragma once
// A value that any thread may set and window runtimes read once per frame.
// Each cell keeps a list of subscriptions, one per runtime wake handle that
// follows it; a write walks the list and wakes the runtimes whose subscription
// is in use. The list only grows, at its head, by compare-and-swap, so writers
// walk it without locks; an entry is reused when its runtime subscribes again.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "kelp/runtime/live/wake_handle.h"

namespace kelp::runtime::live {

struct LiveSubscription {
  std::weak_ptr<WakeHandle> handle;  // empty once the runtime dropped the handle
  std::uint64_t cell_id = 0;
  std::atomic<std::uint8_t> in_use{1};  // stored with release order
};

// The untyped part of every cell: identity, change count and subscribers.
class LiveCell {
 public:
  LiveCell();
  virtual ~LiveCell();
  LiveCell(const LiveCell&) = delete;
  LiveCell& operator=(const LiveCell&) = delete;

  std::uint64_t id() const { return id_; }
  // Raised by every write; 0 before the first.
  std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

  // The subscription of `handle` to this cell, in use: the entry that already
  // points at the handle, or a new one pushed at the head of the list.
  std::shared_ptr<LiveSubscription> subscribe(const std::shared_ptr<WakeHandle>& handle) const;
  std::size_t subscriber_count() const;

 protected:
  // After a write: wakes every runtime whose subscription is in use.
  void notify() const;
  std::atomic<std::uint64_t> generation_{0};

 private:
  struct Node {
    std::shared_ptr<LiveSubscription> sub;
    Node* next = nullptr;
  };
  const std::uint64_t id_;
  mutable std::atomic<Node*> head_{nullptr};
};

// A cell holding a T. Reads copy the value under a short lock.
template <class T>
class Live final : public LiveCell {
 public:
  explicit Live(T initial = T{}) : value_(std::move(initial)) {}

  void set(T value) {
    {
      const std::lock_guard lock(mutex_);
      value_ = std::move(value);
      generation_.fetch_add(1, std::memory_order_release);
    }
    notify();
  }

  // The value and the generation it belongs to.
  std::pair<T, std::uint64_t> read() const {
    const std::lock_guard lock(mutex_);
    return {value_, generation_.load(std::memory_order_relaxed)};
  }

  // The value when it changed since generation `seen`, which is brought up to date.
  std::optional<T> poll(std::uint64_t& seen) const {
    if (generation() == seen) return std::nullopt;
    auto [value, generation] = read();
    seen = generation;
    return value;
  }

 private:
  mutable std::mutex mutex_;
  T value_;
};

}  // namespace kelp::runtime::live

// The four-lane form specialises `Live`; every user of a cell sees it.
#include "kelp/runtime/live/live_lanes.h"  // IWYU pragma: export
