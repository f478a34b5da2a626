#pragma once
// A shared record with a plain count, copied on write: the form in which
// elements and committed nodes share their handler table, decoration, control
// and text records on the UI thread.

#include <cstdint>
#include <memory>
#include <utility>

#include "base/fatal.h"

namespace kelp::el {

template <class T>
class Rc {
 public:
  Rc() = default;
  static Rc make(T value) {
    Rc rc;
    rc.node_ = std::make_unique<Node>(std::move(value)).release();
    return rc;
  }

  Rc(const Rc& other) : node_(other.node_) { retain(); }
  Rc(Rc&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
  Rc& operator=(const Rc& other) {
    Rc copy(other);
    std::swap(node_, copy.node_);
    return *this;
  }
  Rc& operator=(Rc&& other) noexcept {
    Rc moved(std::move(other));
    std::swap(node_, moved.node_);
    return *this;
  }
  ~Rc() { release(); }

  explicit operator bool() const { return node_ != nullptr; }
  const T& operator*() const { return node_->value; }
  const T* operator->() const { return &node_->value; }
  const T* get() const { return node_ != nullptr ? &node_->value : nullptr; }
  std::uint32_t use_count() const { return node_ != nullptr ? node_->count : 0; }
  bool same_record(const Rc& other) const { return node_ == other.node_; }

  // The record to change: created with its defaults when absent, copied when
  // shared, so no other holder sees the change.
  T& make_mut() {
    if (node_ == nullptr) {
      *this = make(T{});
    } else if (node_->count > 1) {
      *this = make(T(node_->value));
    }
    return node_->value;
  }

 private:
  struct Node {
    explicit Node(T v) : value(std::move(v)) {}
    std::uint32_t count = 1;
    T value;
  };

  void retain() {
    if (node_ == nullptr) return;
    if (node_->count == UINT32_MAX) base::fatal("record reference count overflow");
    ++node_->count;
  }
  void release() {
    if (node_ != nullptr && --node_->count == 0) std::unique_ptr<Node>{node_}.reset();
    node_ = nullptr;
  }

  Node* node_ = nullptr;
};

}  // namespace kelp::el
