#pragma once
// One large list released on this thread, kept for the next list of its kind built on
// it. A list assigned over a kept one reuses its buffer and its records' own heap memory
// (a record's strings keep their capacity when a string is assigned over them), so a
// field rebuilt every keystroke with tens of thousands of marks and links allocates
// nothing for them once the field it replaces is released. Only lists of at least
// `kMinKept` records are kept: a small list costs little to allocate anew.
//
// The kept records hold what the released list held until they are assigned over or
// the thread ends; only records whose memory need not be zero-filled are kept (never a
// field's text).

#include <cstddef>
#include <utility>
#include <vector>

namespace kelp::el {

template <class T>
class SpareList {
 public:
  static constexpr std::size_t kMinKept = 256;

  // Keeps `list`'s buffer if it is large and larger than the one kept; else leaves it.
  static void park(std::vector<T>& list) {
    if (!open_ || list.capacity() < kMinKept) return;
    std::vector<T>& kept = slot().list;
    if (kept.capacity() < list.capacity()) kept = std::move(list);
  }

  // The kept list (empty: none), which is kept no longer.
  static std::vector<T> take() {
    if (!open_) return {};
    return std::exchange(slot().list, {});
  }

  // The kept list's capacity; 0: none.
  static std::size_t kept_capacity() { return open_ ? slot().list.capacity() : 0; }

 private:
  struct Slot {
    std::vector<T> list;
    ~Slot() { open_ = false; }
  };

  static Slot& slot() {
    thread_local Slot s;
    return s;
  }

  // Cleared when the thread's slot goes: lists released after it are freed as usual.
  static inline thread_local bool open_ = true;
};

}  // namespace kelp::el
