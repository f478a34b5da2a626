#pragma once
// A shared record with plain counts, copied on write: the form in which one
// thread's structures share records that change by replacement, such as the
// UI elements' handler tables and the text caches' layouts. The counts are not
// atomic, so a record never crosses threads. Observers that must not keep a
// record alive hold a `Weak` to it.
//
// The counts work as the standard shared pointer's do: the strong holders
// together own one weak count. The last strong release destroys the value and
// then drops that weak count, so a value that holds the last observer of its
// own node cannot free the node while the release still reads it; whichever
// release drops the last weak count deletes the node.
//
// The counts sit in a part of the node that does not depend on the value's
// type, and the value is destroyed through it: copying, moving and dropping an
// `Rc<T>` or a `Weak<T>` need no definition of `T`, so a structure can hold a
// record of a type it only declares. Making, reading and changing the value
// need the definition.
//
// Nodes live in blocks of the thread's block pool: a view makes and releases its
// records by the thousand at every rebuild, in a few sizes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "base/block_pool.h"
#include "base/fatal.h"

namespace base {

template <class T>
class Weak;

// The part of every record's node that holders count through.
class RcCounts {
 public:
  RcCounts() = default;
  RcCounts(const RcCounts&) = delete;
  RcCounts& operator=(const RcCounts&) = delete;
  virtual ~RcCounts() = default;
  // The node's block; deleting a node gives its block back with the node's own size,
  // whichever record type it is.
  static void* operator new(std::size_t size) { return block_pool::take(size); }
  static void operator delete(void* block, std::size_t size) noexcept { block_pool::give(block, size); }
  // Destroys the value: the last strong reference went.
  virtual void drop_value() noexcept = 0;

  // The last strong release, kept out of line so that every other release is a
  // decrement and a test where it is written. Without observers nothing can reach
  // the node any more, and deleting it destroys the value with it: one call where
  // dropping the value and then the node took two.
  [[gnu::noinline]] static void release_last(RcCounts* node) noexcept {
    if (node->weak == 1) {
      delete node;
      return;
    }
    node->drop_value();
    release_weak(node);
  }
  // The one place a node is deleted: when its last weak count goes.
  static void release_weak(RcCounts* node) noexcept {
    if (--node->weak == 0) delete node;
  }

  std::uint32_t count = 1;
  std::uint32_t weak = 1;  // the observers, plus one while any strong holder remains
};

template <class T>
class Rc {
 public:
  Rc() = default;
  static Rc make(T value) {
    static_assert(alignof(Node) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "a pool block is aligned as operator new aligns");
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
  // The holder itself is not cleared: nothing reads it once it goes, and the store cost
  // one write for every record slot of every element and node released.
  ~Rc() {
    if (node_ != nullptr && --node_->count == 0) [[unlikely]]
      RcCounts::release_last(node_);
  }

  // Drops the reference where the value's type is complete: the last release destroys
  // the record here rather than through the type-erased call. For a step that drops
  // records by the thousand.
  void reset_here() noexcept {
    RcCounts* const node = std::exchange(node_, nullptr);
    if (node == nullptr || --node->count != 0) return;
    if (node->weak == 1) {
      delete static_cast<Node*>(node);
      return;
    }
    RcCounts::release_last(node);
  }

  explicit operator bool() const { return node_ != nullptr; }
  const T& operator*() const { return *node()->value; }
  const T* operator->() const { return &*node()->value; }
  const T* get() const { return node_ != nullptr ? &*node()->value : nullptr; }
  std::uint32_t use_count() const { return node_ != nullptr ? node_->count : 0; }
  // The weak observers, leaving out the count the strong holders share.
  std::uint32_t weak_count() const { return node_ != nullptr ? node_->weak - 1 : 0; }
  bool same_record(const Rc& other) const { return node_ == other.node_; }

  // The record to change: created with its defaults when absent, written in
  // place when this is its only holder, moved into a fresh record when only
  // weak observers share it (they see it gone), copied when shared, so no
  // other holder sees the change.
  T& make_mut() {
    if (node_ == nullptr) {
      *this = make(T{});
    } else if (node_->count > 1) {
      *this = make(T(*node()->value));
    } else if (node_->weak > 1) {
      *this = make(T(std::move(*node()->value)));
    }
    return *node()->value;
  }

  // The value moved out of the record when `rc` is its only holder (its observers see it
  // gone); none when others hold it too. The reference is released either way.
  static std::optional<T> into_value(Rc rc) {
    if (rc.node_ == nullptr || rc.node_->count != 1) return std::nullopt;
    return std::optional<T>(std::move(rc.node()->value));
  }

 private:
  friend class Weak<T>;

  struct Node final : RcCounts {
    explicit Node(T v) : value(std::move(v)) {}
    void drop_value() noexcept override { value.reset(); }
    std::optional<T> value;  // emptied when the last strong reference goes
  };

  Node* node() const { return static_cast<Node*>(node_); }

  explicit Rc(RcCounts* node) : node_(node) { retain(); }

  void retain() {
    if (node_ == nullptr) return;
    if (node_->count == UINT32_MAX) base::fatal("record reference count overflow");
    ++node_->count;
  }
  RcCounts* node_ = nullptr;
};

// An observer of a record that does not keep its value alive.
template <class T>
class Weak {
 public:
  Weak() = default;
  explicit Weak(const Rc<T>& rc) : node_(rc.node_) { retain(); }
  Weak(const Weak& other) : node_(other.node_) { retain(); }
  Weak(Weak&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
  Weak& operator=(Weak other) noexcept {
    std::swap(node_, other.node_);
    return *this;
  }
  ~Weak() { release(); }

  // The record while some holder still has it; empty otherwise.
  Rc<T> lock() const {
    if (node_ == nullptr || node_->count == 0) return Rc<T>();
    return Rc<T>(node_);
  }

 private:
  void retain() {
    if (node_ == nullptr) return;
    if (node_->weak == UINT32_MAX) base::fatal("record reference count overflow");
    ++node_->weak;
  }
  void release() {
    RcCounts* node = std::exchange(node_, nullptr);
    if (node != nullptr) RcCounts::release_weak(node);
  }

  RcCounts* node_ = nullptr;
};

}  // namespace base
