#pragma once
// Node handles taken out of a map and kept for its next inserts, so that a map whose
// entries come and go from frame to frame takes no heap block for an insert that
// follows a removal.

#include <cstddef>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace base {

// At most `Capacity` nodes are kept; the default keeps every one given.
template <class Map, std::size_t Capacity = std::numeric_limits<std::size_t>::max()>
struct SpareNodes {
  static constexpr std::size_t capacity = Capacity;
  std::vector<typename Map::node_type> nodes;
};

namespace spare_nodes {

// Removes the entry at `it`, keeping its node, emptied of its value, while the spares
// have room; answers the entry after it.
template <class Map, std::size_t Capacity>
typename Map::iterator remove(Map& map, typename Map::iterator it, SpareNodes<Map, Capacity>& spares) {
  if (spares.nodes.size() >= Capacity) return map.erase(it);
  if constexpr (Capacity != std::numeric_limits<std::size_t>::max()) {
    if (spares.nodes.capacity() == 0) spares.nodes.reserve(Capacity);
  }
  const auto next = std::next(it);
  auto node = map.extract(it);
  node.mapped() = {};
  spares.nodes.push_back(std::move(node));
  return next;
}

// The value under `key` set to `value`: an absent key takes a kept node when there is one.
template <class Map, std::size_t Capacity>
typename Map::mapped_type& put(Map& map, const typename Map::key_type& key, typename Map::mapped_type value,
                               SpareNodes<Map, Capacity>& spares) {
  if (const auto it = map.find(key); it != map.end()) return it->second = std::move(value);
  if (spares.nodes.empty()) return map.emplace(key, std::move(value)).first->second;
  auto node = std::move(spares.nodes.back());
  spares.nodes.pop_back();
  node.key() = key;
  node.mapped() = std::move(value);
  return map.insert(std::move(node)).position->second;
}

}  // namespace spare_nodes
}  // namespace base
