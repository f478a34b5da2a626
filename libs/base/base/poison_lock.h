#pragma once
// A value behind a mutex that remembers when a holder ended abnormally (its
// guard was destroyed while an exception unwound the stack). Later holders see
// the mark and treat the value as broken; the lock itself stays usable.

#include <atomic>
#include <exception>
#include <mutex>
#include <utility>

namespace base {

template <class T>
class PoisonLock {
 public:
  class Guard {
   public:
    explicit Guard(PoisonLock& owner)
        : owner_(owner), lock_(owner.mutex_), unwinding_(std::uncaught_exceptions()) {}
    ~Guard() {
      if (std::uncaught_exceptions() > unwinding_) owner_.poisoned_.store(true, std::memory_order_release);
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    bool poisoned() const { return owner_.poisoned_.load(std::memory_order_acquire); }
    T& operator*() { return owner_.value_; }
    T* operator->() { return &owner_.value_; }

   private:
    PoisonLock& owner_;
    std::unique_lock<std::mutex> lock_;
    int unwinding_;
  };

  PoisonLock() = default;
  explicit PoisonLock(T value) : value_(std::move(value)) {}

  Guard lock() { return Guard(*this); }
  bool poisoned() const { return poisoned_.load(std::memory_order_acquire); }

 private:
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
  T value_{};
};

}  // namespace base
