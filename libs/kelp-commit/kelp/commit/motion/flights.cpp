/*
 * Resolves flight keys to scene node ids and ranks keys by a separate order map. Both functions
 * stop the program on an inconsistent map instead of skipping the entry.
 */
#include "kelp/commit/motion/flights.h"

#include <algorithm>

#include "base/fatal.h"
#include "kelp/commit/flat_node.h"

namespace kelp::commit::motion::flights {

std::vector<std::pair<Key, kelp_motion::NodeId>> collect(const FlightMap& map, std::span<const FlatNode> nodes) {
  std::vector<std::pair<Key, kelp_motion::NodeId>> out;
  out.reserve(std::max<std::size_t>(4, map.size()));
  for (const auto& [key, index] : map) {
    if (index >= nodes.size()) base::fatal("index out of bounds: flight node " + std::to_string(index));
    out.emplace_back(key, nodes[index].id);
  }
  return out;
}

// Equal ranks give false both ways, so it can serve as a strict ordering. Keys are dereferenced
// and must not be null.
bool compare_keys(const OrderMap& order, const Key& a, const Key& b) {
  auto ia = order.find(*a);
  auto ib = order.find(*b);
  if (ia == order.end() || ib == order.end()) base::fatal("no entry found for key");
  return ia->second < ib->second;
}

}  // namespace kelp::commit::motion::flights
