#include "box_layout/detail/flex_lists.h"

#include <cstddef>
#include <deque>

namespace box_layout::detail::flex {
namespace {

// A deque: the sets of the outer runs stay where they are when a deeper one is added.
struct DepthSets {
  std::deque<Children> sets;
  std::size_t in_use = 0;
};

DepthSets& depth_sets() {
  thread_local DepthSets sets;
  return sets;
}

}  // namespace

ListsLease::ListsLease() {
  DepthSets& d = depth_sets();
  if (d.in_use == d.sets.size()) d.sets.emplace_back();
  lists_ = &d.sets[d.in_use++];
}

ListsLease::~ListsLease() { --depth_sets().in_use; }

}  // namespace box_layout::detail::flex
