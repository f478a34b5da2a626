#pragma once
// An object the thread keeps from one use to the next, with the capacity its lists grew
// to: lent to one user at a time. A user that comes while it is out (a build inside
// another), or one that must leave nothing behind, gets an object of its own.

namespace kelp::text {

template <class T>
class Lent {
 public:
  explicit Lent(bool may_borrow) : borrowed_(may_borrow && !slot().out) {
    if (borrowed_) slot().out = true;
  }
  // The kept object is given back; one with a `trim` first drops what it should not keep.
  ~Lent() {
    if (!borrowed_) return;
    if constexpr (requires(T & t) { t.trim(); }) slot().value.trim();
    slot().out = false;
  }
  Lent(const Lent&) = delete;
  Lent& operator=(const Lent&) = delete;

  T& get() { return borrowed_ ? slot().value : own_; }
  bool borrowed() const { return borrowed_; }

 private:
  struct Slot {
    T value;
    bool out = false;
  };
  static Slot& slot() {
    thread_local Slot s;
    return s;
  }
  bool borrowed_;
  T own_;
};

}  // namespace kelp::text
