#pragma once
// Whether an element may keep its placement from the previous commit without
// touching its motion.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "kelp_motion/scene/scene.h"

namespace kelp_motion::scene {

// What the check reads of a flat node.
struct PlacementNode {
  NodeId id = 0;
  Rect rect{};
  std::uint8_t forbid_keep = 0;  // set in the new record: placement may not be kept
  // The element's visual block: its 32-bit tag and 64-bit word, when it has one.
  std::optional<std::pair<std::uint32_t, std::uint64_t>> visual;
  bool has_text = false;
};

struct MovingEntry {
  NodeId id = 0;
  Rect rect{};
};

struct PlacementContext {
  const Scene& scene;
  std::span<const MovingEntry> moving;
  std::span<const NodeId> commit_ids;
  // The runtime's text check for an element with a text body.
  std::function<bool(NodeId)> text_unchanged;
};

namespace placement {

// What the pair itself decides: the same id and rectangle (a NaN never compares equal),
// no forbidding byte, and an old visual block at its defaults.
inline bool pair_keeps(const PlacementNode& o, const PlacementNode& n) {
  if (o.id != n.id) return false;
  if (!(o.rect.x == n.rect.x && o.rect.y == n.rect.y && o.rect.width == n.rect.width &&
        o.rect.height == n.rect.height)) {
    return false;
  }
  if (n.forbid_keep != 0) return false;
  return !o.visual || (o.visual->first == 2 && o.visual->second == 0);
}

// The id is among the moving entries or the commit's listed ids.
bool listed(const PlacementContext& cx, NodeId id);

inline bool text_keeps(const PlacementContext& cx, const PlacementNode& o, NodeId id) {
  return !o.has_text || (cx.text_unchanged && cx.text_unchanged(id));
}

}  // namespace placement

// What a commit reads once to ask `same_placement` of its many pairs: empty lists of
// moving entries and listed ids are not searched, and the nodes with a running track
// (looked for when `check_motion` is set) are gathered into a filter that spares the
// store's probe of every node that runs nothing. The scene, its store and the
// context's lists must not change while the scan is in use.
class PlacementScan {
 public:
  PlacementScan(const PlacementContext& cx, bool check_motion);

  // Whether the element may keep its placement from the previous commit without
  // touching its motion: the same id and rectangle, no forbidding byte, an old visual
  // block at its defaults, (when asked) no running track, a scene node that is
  // present, neither moving nor listed, and a text that passes the text check.
  // Inline: a commit asks it of every carried pair.
  friend bool same_placement(const PlacementScan& scan, const PlacementNode& o, const PlacementNode& n) {
    return scan.keeps(o, n, [&scan](NodeId id) { return scan.cx_.scene.slot_of(id); });
  }
  // The same test for a caller that asks its pairs about in the order the scene took
  // their nodes in: `next_slot` guesses the new node's scene slot, and is left after
  // the slot found, a guess for the next pair.
  friend bool same_placement(const PlacementScan& scan, const PlacementNode& o, const PlacementNode& n,
                             std::uint32_t& next_slot) {
    return scan.keeps(o, n, [&scan, &next_slot](NodeId id) {
      const std::optional<std::uint32_t> s = scan.cx_.scene.slot_near(id, next_slot);
      if (s) next_slot = *s + 1;
      return s;
    });
  }

 private:
  static constexpr std::size_t kFilterBits = 4096;
  bool may_run(NodeId id) const { return (running_[(id % kFilterBits) / 64] >> (id % 64) & 1u) != 0; }
  // `slot_of` finds the new node's scene slot.
  template <typename SlotOf>
  bool keeps(const PlacementNode& o, const PlacementNode& n, SlotOf slot_of) const {
    if (!placement::pair_keeps(o, n)) return false;
    if (check_motion_ && may_run(n.id) && cx_.scene.store.has_motion(n.id)) return false;
    const std::optional<std::uint32_t> slot = slot_of(n.id);
    if (!slot || cx_.scene.state_at(*slot) != Present) return false;
    if (listed_ && placement::listed(cx_, n.id)) return false;
    return placement::text_keeps(cx_, o, n.id);
  }

  const PlacementContext& cx_;
  bool check_motion_ = false;
  bool listed_ = false;  // some moving entry or listed id to search
  // One bit per id modulo the filter's size, set for each node with a running track.
  std::array<std::uint64_t, kFilterBits / 64> running_{};
};

}  // namespace kelp_motion::scene
