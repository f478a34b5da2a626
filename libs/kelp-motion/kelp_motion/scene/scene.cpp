// Scene tree, property slots and typed reads.
#include "kelp_motion/scene/scene.h"

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "base/bytes.h"
#include "base/fatal.h"
#include "kelp_motion/color.h"
#include "kelp_motion/trace.h"

namespace kelp_motion {

// Ids from 12 up share one answer, 64, so the bound is tested before the table is read. An entry
// may carry several bits: id 3 gives 18, which is 16 and 2 together.
std::uint32_t prop_bits(PropId prop) {
  static constexpr std::uint32_t bits[12] = {4, 3, 1, 18, 1, 16, 8, 64, 32, 1, 20, 3};
  return prop < 12 ? bits[prop] : 64;
}

Scene::Scene() = default;

namespace {

// The line of a node record that holds the resolved record's flags and presence.
constexpr std::size_t kPaintLine = (offsetof(SceneNode, resolved) + offsetof(ResolvedNode, flags)) / 64;
// Both the first and the last byte must lie in the line, so a field that straddles two is refused:
// offset 60 with size 8 ends at byte 67, in the next line. Offsets count from the start of the
// record.
constexpr bool in_paint_line(std::size_t offset, std::size_t size) {
  return offset / 64 == kPaintLine && (offset + size - 1) / 64 == kPaintLine;
}
static_assert(in_paint_line(offsetof(SceneNode, resolved) + offsetof(ResolvedNode, flags), sizeof(std::uint32_t)));
// Relies on the optional keeping its presence byte right behind the value it holds.
static_assert(in_paint_line(offsetof(SceneNode, resolved) + sizeof(ResolvedNode), 1), "the presence byte");
static_assert(in_paint_line(offsetof(SceneNode, resolved_stamp), sizeof(std::uint64_t)));
static_assert(in_paint_line(offsetof(SceneNode, id), sizeof(NodeId)));
static_assert(in_paint_line(offsetof(SceneNode, rest_opacity), sizeof(float)));
static_assert(in_paint_line(offsetof(SceneNode, alive), 1));
static_assert(in_paint_line(offsetof(SceneNode, opacity_tracked), 1));

}  // namespace

std::uint64_t Scene::fresh_resolved_stamp() {
  // One count for every scene: a scene made where another was, or a slot taken over,
  // never meets a stamp read from before.
  static std::atomic<std::uint64_t> last{0};
  // Only uniqueness matters, so relaxed order is enough. The first stamp given out is 1, never 0.
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool same_resolved(const ResolvedNode& a, const ResolvedNode& b) {
  // From the rectangle to the fade the record holds four-byte values only, without
  // padding between them: one run of bytes.
  constexpr std::size_t run = offsetof(ResolvedNode, flag) - offsetof(ResolvedNode, rect);
  static_assert(run == 29 * sizeof(float), "a resolved field outside the compared run");
  // A new field that changes the record's size stops the build here until the compare takes
  // account of it.
  static_assert(sizeof(ResolvedNode) == 152, "a resolved field outside the compare");
  // The run is compared as bytes, not as floats: 0.0 and -0.0 count as different, and a NaN equals
  // one with the same bits.
  return a.parent == b.parent && a.state == b.state && a.exit_epoch == b.exit_epoch && a.id == b.id &&
         base::same_bytes(&a.rect, &b.rect, run) && a.flag == b.flag;
}

void Scene::out_of_bounds(std::uint32_t slot) const {
  base::fatal("index out of bounds: the len is " + std::to_string(nodes_.size()) + " but the index is " +
              std::to_string(slot));
}
Scene::~Scene() = default;

// A filled slot is not proof of a track: remove() releases a node's tracks and leaves props as
// they are, so the version is put to the store as well.
bool Scene::slot_live(const std::optional<PropSlot>& s) const { return s && store.is_live(s->track, s->version); }

void Scene::remove_from_travelling(std::uint32_t slot) {
  auto it = std::find(travelling_.begin(), travelling_.end(), slot);
  if (it != travelling_.end()) travelling_.erase(it);
}

// Takes the whole subtree, children before their parent, so removed_ lists the deepest nodes
// first. The recursion goes as deep as the tree.
void Scene::remove(std::uint32_t slot) {
  SceneNode& n = mut(slot);
  for (std::uint32_t c = n.first_child; c != kNoSlot;) {
    // Read before the call, because removing the child sets its own next to kNoSlot.
    const std::uint32_t next = nodes_[checked(c)].next;
    remove(c);
    c = next;
  }
  SceneNode& node = mut(slot);
  // Unlinks from the sibling list. Taking B out of A, B, C joins A and C; a node without a
  // neighbour on one side moves that end of its parent's list, or of the root list when it has no
  // parent.
  if (node.prev != kNoSlot) {
    nodes_[node.prev].next = node.next;
  } else if (node.parent != kNoSlot) {
    nodes_[node.parent].first_child = node.next;
  } else {
    first_root_ = node.next;
  }
  if (node.next != kNoSlot) {
    nodes_[node.next].prev = node.prev;
  } else if (node.parent != kNoSlot) {
    nodes_[node.parent].last_child = node.prev;
  } else {
    last_root_ = node.prev;
  }
  remove_from_travelling(slot);
  store.release_node(node.id);
  id_map_.erase(node.id);
  if (node.state == Leaving) --leaving_;  // a free slot is no node at all
  node.alive = 0;
  dirty_[slot] = 0;
  slot_states_[slot] = kFreeSlot;
  node.first_child = node.last_child = node.next = node.prev = kNoSlot;
  node.resolved.reset();
  node.resolved_stamp = fresh_resolved_stamp();
  free_slots_.push_back(slot);
  removed_.push_back(node.id);
  // order_ still names the freed slot until rebuild_order() runs.
  tree_changed_ = true;
}

void Scene::remove_id(NodeId id) {
  if (auto s = slot_of(id)) remove(*s);
}

// Breadth first, with order_ serving as its own queue: roots R and S, where R has A and B and A
// has C, give R, S, A, B, C. Every parent thus comes before its children.
void Scene::rebuild_order() {
  order_.clear();
  for (std::uint32_t r = first_root_; r != kNoSlot; r = nodes_[r].next) order_.push_back(r);
  // Goes by index and reads the size again each turn, because push_back grows the list and may
  // move its storage.
  for (std::size_t i = 0; i < order_.size(); ++i) {
    for (std::uint32_t c = nodes_[order_[i]].first_child; c != kNoSlot; c = nodes_[c].next) order_.push_back(c);
  }
  tree_changed_ = false;
}

void Scene::set_presence_spec(NodeId id, const PresenceSpec& spec) {
  auto s = slot_of(id);
  // A node already leaving keeps the spec it left with.
  if (!s || nodes_[*s].state == Leaving) return;
  nodes_[*s].presence = spec;
}

void Scene::set_trailing(NodeId id, bool trailing) {
  auto s = slot_of(id);
  if (!s) return;
  SceneNode& n = nodes_[*s];
  const std::uint8_t v = trailing ? 1 : 0;
  if (n.trailing != v) {
    n.trailing = v;
    touch(n);
  }
}

std::optional<ResolvedNode> Scene::resolved(NodeId id) const {
  auto s = slot_of(id);
  if (!s) return std::nullopt;
  return nodes_[*s].resolved;
}

std::optional<std::span<const float>> Scene::prop_lanes(std::uint32_t slot, PropId prop) const {
  // An id past the table is fatal here, while record() merely stores no slot for one.
  if (prop >= 12) base::fatal("index out of bounds: the len is 12 but the index is " + std::to_string(prop));
  const auto& p = nodes_[checked(slot)].props[prop];
  if (!slot_live(p)) return std::nullopt;
  return store.values(p->track, p->version);
}

// Held weakly: the scene does not keep the trace alive.
void Scene::attach_trace(std::weak_ptr<trace::Trace> t) { trace_ = std::move(t); }

void Scene::push_trace(NodeId id, std::uint32_t bits, float duration) {
  if (traced()) trace_events_.push_back(TraceEvent{id, bits, duration});
}

void Scene::record(std::uint32_t slot, PropId prop, TrackHandle h) {
  SceneNode& n = mut(slot);
  // Stored even when nothing changed, since the handle may name another track or version than the
  // slot did.
  if (prop < 12) n.props[prop] = PropSlot{h.track, h.version};
  // Must follow the slot write, because note_rest_opacity() reads the slots.
  if (prop == prop::Presence || prop == prop::Opacity) note_rest_opacity(n);
  if (h.changed) touch(n);
}

void Scene::note_rest_opacity(SceneNode& n) {
  n.opacity_tracked = n.props[prop::Presence] || n.props[prop::Opacity] ? 1 : 0;
  // The presence at its end mixes the looks: none of the first, all of the second.
  const float p = 1.0f;
  // With p at 1 this comes to look_b[0]: a look of 0.8 over a base opacity of 0.5 rests at 0.4.
  const float look = n.look_a[0] * (1.0f - p) + n.look_b[0] * p;
  n.rest_opacity = std::clamp(look * n.base_opacity, 0.0f, 1.0f);
}

// --- typed reads ---

std::optional<std::array<float, 4>> Scene::builtin_lanes(const SceneNode& n, PropId prop) const {
  switch (prop) {
    case prop::Opacity:
      return std::array<float, 4>{n.base_opacity, 0, 0, 0};
    case prop::Frame:
      // A frame is held as edges, not as a size: a layout of {8, 4, 60, 16} reads {8, 4, 68, 20}.
      // These are the lanes a let-go frame track rested with, so reads go on unchanged without it.
      return std::array<float, 4>{n.layout.x, n.layout.y, n.layout.x + n.layout.width, n.layout.y + n.layout.height};
    case prop::Offset:
    case prop::Rotation:
    case prop::Blur:
    case prop::Mask:
      return std::array<float, 4>{0, 0, 0, 0};
    case prop::Scale:
    case prop::Presence:
      return std::array<float, 4>{1, 0, 0, 0};
    case prop::Radius:
      return n.base_radius;
    case prop::Fill:
      return color::lanes_srgb(n.base_fill);
    default:
      return std::nullopt;
  }
}

namespace {

std::optional<std::array<float, 4>> lanes4(const Store& store, const Scene& scene, NodeId id, PropId prop,
                                           std::size_t n) {
  auto slot = scene.slot_of(id);
  if (!slot) return std::nullopt;
  // A track wins over the built-in lanes, and the two are never mixed.
  if (auto t = store.find(id, prop)) {
    // Lanes the track does not have read as 0, as the built-in lanes are padded;
    // never a neighbouring track's lanes.
    std::array<float, 4> out{};
    const std::uint32_t first = store.first_lane(*t);
    const std::size_t have = std::min<std::size_t>(n, store.lane_count(*t));
    const auto values = store.lane_values();
    for (std::size_t i = 0; i < have; ++i) out[i] = values[first + i];
    return out;
  }
  return scene.builtin_lanes(scene.node(*slot), prop);
}

}  // namespace

std::optional<float> Scene::scalar(NodeId id, PropId prop) const {
  auto l = lanes4(store, *this, id, prop, 1);
  if (!l) return std::nullopt;
  return (*l)[0];
}

std::optional<std::array<float, 2>> Scene::value2(NodeId id, PropId prop) const {
  auto l = lanes4(store, *this, id, prop, 2);
  if (!l) return std::nullopt;
  return std::array<float, 2>{(*l)[0], (*l)[1]};
}

std::optional<Rect> Scene::rect(NodeId id, PropId prop) const {
  auto l = lanes4(store, *this, id, prop, 4);
  if (!l) return std::nullopt;
  // Turns edges back into a size, 68 - 8 = 60. Rounding can make this differ from the layout's own
  // width, which is why rests_at_layout() compares the two.
  return Rect{(*l)[0], (*l)[1], (*l)[2] - (*l)[0], (*l)[3] - (*l)[1]};
}

std::optional<Color> Scene::color(NodeId id, PropId prop) const {
  auto l = lanes4(store, *this, id, prop, 4);
  if (!l) return std::nullopt;
  // Track lanes and the built-in fill pass through this same conversion, so both must hold the
  // same form of lanes.
  return color::from_oklab_linear(*l);
}

}  // namespace kelp_motion
