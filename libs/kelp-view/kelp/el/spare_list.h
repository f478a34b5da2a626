#pragma once
// Large lists released on this thread, kept for the next lists of their kind built on
// it. A list assigned over a kept one reuses its buffer and its records' own heap memory
// (a record's strings keep their capacity when a string is assigned over them), so a
// field rebuilt every keystroke with tens of thousands of marks and links allocates
// nothing for them once the field it replaces is released. Two lists are kept: a frame
// that runs its view twice builds the field twice, and the second build would otherwise
// allocate every record (and the release of one of the two fields free them all). Only
// lists of at least `kMinKept` records are kept: a small list costs little to allocate
// anew.
//
// The kept records hold what the released list held until they are assigned over or
// the thread ends; only records whose memory need not be zero-filled are kept (never a
// field's text).

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace kelp::el {

template <class T>
class SpareList {
 public:
  static constexpr std::size_t kMinKept = 256;

  // Keeps `list`'s buffer if it is large and a slot is free or holds a smaller one; else
  // leaves it.
  static void park(std::vector<T>& list) {
    if (!open_ || list.capacity() < kMinKept) return;
    std::vector<T>& smallest = smallest_slot();
    if (smallest.capacity() < list.capacity()) smallest = std::move(list);
  }

  // The largest kept list (empty: none), which is kept no longer.
  static std::vector<T> take() {
    if (!open_) return {};
    return std::exchange(largest_slot(), {});
  }

  // The capacity of the list `take` would give; 0: none.
  static std::size_t kept_capacity() { return open_ ? largest_slot().capacity() : 0; }

  // Releases every kept list.
  static void drop() {
    if (!open_) return;
    for (std::vector<T>& list : slot().lists) std::vector<T>().swap(list);
  }

 private:
  struct Slot {
    std::array<std::vector<T>, 2> lists;
    ~Slot() { open_ = false; }
  };

  static Slot& slot() {
    thread_local Slot s;
    return s;
  }

  static std::vector<T>& largest_slot() {
    auto& lists = slot().lists;
    return lists[0].capacity() >= lists[1].capacity() ? lists[0] : lists[1];
  }
  static std::vector<T>& smallest_slot() {
    auto& lists = slot().lists;
    return lists[0].capacity() < lists[1].capacity() ? lists[0] : lists[1];
  }

  // Cleared when the thread's slot goes: lists released after it are freed as usual.
  static inline thread_local bool open_ = true;
};

}  // namespace kelp::el
