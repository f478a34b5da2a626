/*
 * Compares two orders of a stack's rows and keeps how far each surviving row lies from its old
 * place. apply lays the survivors out twice with the same extents, once sorted by old index and
 * once in the new order, and stores the difference of the two running sums. offset_of later finds
 * that difference through the node's parent, whose id selects the record.
 */
#include "kelp/commit/virtual/row_reorder.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "base/fatal.h"
#include "kelp/commit/flat_node.h"

namespace kelp::commit::row_reorder {
namespace {

constexpr float kLeast = 0.015625f;

struct Survivor {
  commit::NodeId id = 0;
  std::size_t old_place = 0;
};

float extent_of(const std::unordered_map<commit::NodeId, float>& extents, commit::NodeId id) {
  const auto e = extents.find(id);
  return e == extents.end() ? 0.0f : e->second;
}

std::vector<Survivor> survivors(std::span<const commit::NodeId> previous, std::span<const commit::NodeId> current,
                                const std::unordered_map<commit::NodeId, float>& extents) {
  std::unordered_map<commit::NodeId, std::size_t> places;
  for (std::size_t i = 0; i < previous.size(); ++i) {
    // For an id listed twice, emplace keeps the first index.
    if (extents.contains(previous[i])) places.emplace(previous[i], i);
  }
  std::vector<Survivor> out;
  for (const commit::NodeId id : current) {
    if (const auto p = places.find(id); p != places.end()) out.push_back({id, p->second});
  }
  return out;
}

bool kept_order(const std::vector<Survivor>& s) {
  for (std::size_t i = 1; i < s.size(); ++i) {
    // Old places must rise strictly: A, B, C turned into C, A, B gives 2, 0, 1, and the first pair
    // already fails.
    if (s[i].old_place <= s[i - 1].old_place) return false;
  }
  return true;
}

}  // namespace

void apply(Offsets& offsets, bool animate, std::span<const commit::NodeId> previous,
           std::span<const commit::NodeId> current, float gap,
           const std::unordered_map<commit::NodeId, float>& extents) {
  // Clearing comes before the early returns, so displacements of an earlier commit do not outlive
  // a commit that moves nothing.
  offsets.clear();
  if (!animate || std::ranges::equal(previous, current)) return;
  const std::vector<Survivor> now = survivors(previous, current, extents);
  if (now.size() < 2 || kept_order(now)) return;

  std::vector<Survivor> before = now;
  std::ranges::sort(before, {}, &Survivor::old_place);
  // Old positions are rebuilt from the current extents, so a row that only changed its size
  // displaces nobody.
  std::unordered_map<commit::NodeId, float> old_offsets;
  float sum = 0.0f;
  for (const Survivor& s : before) {
    old_offsets.emplace(s.id, sum);
    sum += extent_of(extents, s.id) + gap;
  }
  sum = 0.0f;
  for (const Survivor& s : now) {
    const auto old = old_offsets.find(s.id);
    if (old == old_offsets.end()) base::fatal("no entry found for key");
    // With extents 10, 20, 30 and gap 5, A, B, C stood at 0, 15, 40; in the order C, A, B they
    // stand at 0, 35, 50, so C gets 40 and A and B get -35.
    const float moved = old->second - sum;
    if (std::fabs(moved) > kLeast) offsets.emplace(s.id, moved);
    sum += extent_of(extents, s.id) + gap;
  }
}

float offset_of(const RowReorders& reorders, std::span<const commit::FlatNode> nodes, std::uint32_t i) {
  if (reorders.empty()) return 0.0f;
  const auto at = [&](std::uint32_t k) -> const commit::FlatNode& {
    if (k >= nodes.size()) {
      base::fatal("index out of bounds: the len is " + std::to_string(nodes.size()) + " but the index is " +
                  std::to_string(k));
    }
    return nodes[k];
  };
  const std::optional<std::uint32_t> parent = at(i).parent;
  if (!parent) return 0.0f;
  const auto record = reorders.find(at(*parent).id);
  if (record == reorders.end()) return 0.0f;
  // at(i) has already checked the index, so plain indexing is enough here.
  return offset_in(record->second.offsets, nodes[i].id);
}

float offset_in(const Offsets& offsets, commit::NodeId id) {
  if (offsets.empty()) return 0.0f;
  const auto o = offsets.find(id);
  return o == offsets.end() ? 0.0f : o->second;
}

}  // namespace kelp::commit::row_reorder
