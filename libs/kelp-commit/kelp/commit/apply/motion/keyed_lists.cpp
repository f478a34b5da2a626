/*
 * Filters both lists in place against the reference, which is searched again for each entry, so
 * the cost grows with the product of the lengths and no list need be sorted.
 */
#include "kelp/commit/apply/motion/keyed_lists.h"

#include <algorithm>

#include "kelp/commit/apply/motion/flights.h"

namespace kelp::commit::apply::motion {

void KeyedLists::retain_listed(std::span<const SettleEntry> reference) {
  const auto listed = [&](std::uint64_t key) {
    return std::ranges::any_of(reference, [&](const SettleEntry& e) { return e.id == key; });
  };
  std::erase_if(records, [&](const runtime::motion::FlightRecord& r) { return !listed(r.node); });
  std::erase_if(keys, [&](std::uint64_t key) { return !listed(key); });
}

}  // namespace kelp::commit::apply::motion
