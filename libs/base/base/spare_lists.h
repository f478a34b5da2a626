#pragma once
// Emptied lists kept with their capacity for the next user, so that lists which are made
// and dropped from frame to frame take no heap block once as many are kept as are made.

#include <cstddef>
#include <utility>
#include <vector>

namespace base {

// At most `Count` lists are kept, none with room for more than `MaxCapacity` items: a
// list grown by one long text is freed rather than held.
template <class T, std::size_t Count, std::size_t MaxCapacity>
class SpareLists {
 public:
  // Keeps `list`, emptied, when there is room for it; frees it otherwise.
  void give(std::vector<T>&& list) {
    if (list.capacity() == 0 || list.capacity() > MaxCapacity || lists_.size() >= Count) return;
    if (lists_.capacity() == 0) lists_.reserve(Count);
    list.clear();
    lists_.push_back(std::move(list));
  }
  // An empty list: a kept one with room for `n` items when there is one, else the kept
  // one with the most room, else a new one.
  std::vector<T> take(std::size_t n = 0) {
    if (lists_.empty()) return {};
    std::size_t best = lists_.size() - 1;
    for (std::size_t i = lists_.size(); i-- > 0;) {
      if (lists_[i].capacity() >= n) {
        best = i;
        break;
      }
      if (lists_[i].capacity() > lists_[best].capacity()) best = i;
    }
    std::swap(lists_[best], lists_.back());
    std::vector<T> out = std::move(lists_.back());
    lists_.pop_back();
    return out;
  }
  std::size_t size() const { return lists_.size(); }

 private:
  std::vector<std::vector<T>> lists_;
};

}  // namespace base
