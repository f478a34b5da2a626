#pragma once
// A shared callable with a plain (non-atomic) count: every handler slot holds
// one. Copies share the callable object, so two slots can be compared by
// identity; a call holds a reference of its own, so the slot may be replaced
// or released while the callable runs.

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "base/fatal.h"

namespace kelp::el {

template <class Sig>
class SharedFn;

template <class R, class... A>
class SharedFn<R(A...)> {
 public:
  SharedFn() = default;

  template <class F>
    requires(!std::same_as<std::remove_cvref_t<F>, SharedFn> && std::is_invocable_r_v<R, std::decay_t<F>&, A...>)
  explicit SharedFn(F&& f) : box_(std::make_unique<Holder<std::decay_t<F>>>(std::forward<F>(f)).release()) {}

  SharedFn(const SharedFn& other) : box_(other.box_) { retain(); }
  SharedFn(SharedFn&& other) noexcept : box_(std::exchange(other.box_, nullptr)) {}
  SharedFn& operator=(const SharedFn& other) {
    SharedFn copy(other);
    std::swap(box_, copy.box_);
    return *this;
  }
  SharedFn& operator=(SharedFn&& other) noexcept {
    SharedFn moved(std::move(other));
    std::swap(box_, moved.box_);
    return *this;
  }
  ~SharedFn() { release(); }

  explicit operator bool() const { return box_ != nullptr; }
  // Identity of the shared callable object: separately made callables differ.
  bool same(const SharedFn& other) const { return box_ == other.box_; }
  std::uint32_t use_count() const { return box_ != nullptr ? box_->count : 0; }

  // Calls the callable; it stays.
  R operator()(A... args) const {
    if (box_ == nullptr) base::fatal("called an empty handler");
    const SharedFn keep(*this);
    return keep.box_->call(std::forward<A>(args)...);
  }
  // Calls the callable and gives up this reference, releasing what it
  // captured when it was the last.
  R call_once(A... args) && {
    const SharedFn keep(std::move(*this));
    return keep(std::forward<A>(args)...);
  }

 private:
  struct Box {
    std::uint32_t count = 1;
    virtual ~Box() = default;
    virtual R call(A... args) = 0;
  };
  template <class F>
  struct Holder final : Box {
    template <class G>
    explicit Holder(G&& g) : fn(std::forward<G>(g)) {}
    R call(A... args) override { return std::invoke(fn, std::forward<A>(args)...); }
    F fn;
  };

  void retain() {
    if (box_ == nullptr) return;
    if (box_->count == UINT32_MAX) base::fatal("handler reference count overflow");
    ++box_->count;
  }
  void release() {
    if (box_ != nullptr && --box_->count == 0) std::unique_ptr<Box>{box_}.reset();
    box_ = nullptr;
  }

  Box* box_ = nullptr;
};

}  // namespace kelp::el
