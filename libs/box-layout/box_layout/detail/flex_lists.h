#pragma once
// The lists of the flex runs on this thread, one set per nesting depth: a container's
// run lays out its items, which run their own containers one level deeper while the
// outer run's lists are still in use. The sets keep their storage from run to run, so a
// layout that has run once takes no heap block for its children, items and lines.

#include "box_layout/detail/flex.h"

namespace box_layout::detail::flex {

class ListsLease {
 public:
  ListsLease();
  ~ListsLease();
  ListsLease(const ListsLease&) = delete;
  ListsLease& operator=(const ListsLease&) = delete;

  Children& lists() const { return *lists_; }

 private:
  Children* lists_;
};

}  // namespace box_layout::detail::flex
