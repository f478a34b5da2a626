#pragma once
// The nodes of an unordered map kept after their entries were erased, so that the next
// insert takes one back instead of a heap block: a track made and released every frame
// (a changed row's frame jump) costs no allocation once the first has been kept.
//
// A copy of the map's owner starts without spares: they hold no entry.

#include <cstddef>
#include <utility>
#include <vector>

namespace kelp_motion {

template <typename Map>
class SpareNodes {
 public:
  using Key = typename Map::key_type;
  using Value = typename Map::mapped_type;

  SpareNodes() = default;
  SpareNodes(const SpareNodes&) {}
  SpareNodes& operator=(const SpareNodes&) { return *this; }
  SpareNodes(SpareNodes&&) noexcept = default;
  SpareNodes& operator=(SpareNodes&&) noexcept = default;

  // Erases the entry of `key`, keeping its node; false when the map had none.
  bool erase(Map& map, const Key& key) { return keep(map.extract(key)); }
  bool erase(Map& map, typename Map::iterator it) { return keep(map.extract(it)); }

  // Sets `key` to `value`, inserting it on a kept node when the map has no entry.
  void put(Map& map, const Key& key, const Value& value) {
    if (const auto it = map.find(key); it != map.end()) {
      it->second = value;
      return;
    }
    if (spare_.empty()) {
      map.emplace(key, value);
      return;
    }
    typename Map::node_type node = std::move(spare_.back());
    spare_.pop_back();
    node.key() = key;
    node.mapped() = value;
    map.insert(std::move(node));
  }

  std::size_t size() const { return spare_.size(); }

 private:
  // A burst of releases keeps no more than this many: the rest are freed.
  static constexpr std::size_t limit = 64;

  bool keep(typename Map::node_type node) {
    if (node.empty()) return false;
    if (spare_.size() < limit) spare_.push_back(std::move(node));
    return true;
  }

  std::vector<typename Map::node_type> spare_;
};

}  // namespace kelp_motion
