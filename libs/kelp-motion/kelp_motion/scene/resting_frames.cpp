// Resting frame tracks let go and made again. A node that moved once keeps a frame
// track; once that track rests exactly at the node's layout it tells nothing the layout
// does not, yet a node with a track is one whose paint is worked out afresh each frame.
// So the track is let go, and the node marked as resting at its layout; anything that
// would move the track or change the layout makes it again first, with the very lanes it
// rested with, and goes on as it would have with the resting track.
#include <bit>
#include <cmath>
#include <cstdint>

#include "kelp_motion/scene/scene.h"

namespace kelp_motion {
namespace {

std::array<float, 4> layout_edges(const Rect& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

}  // namespace

// Every read of a let-go track answers from the layout instead: the resolve takes the
// layout's width and height where the track gave right minus left edge, a sample adds a
// rest segment's zero to the lane. Each read is the same bit for bit only when the edges
// are finite, none is a negative zero, and the layout's width and height are their
// edges' differences exactly.
bool Scene::rests_at_layout(const SceneNode& n, std::uint32_t track) const {
  if (n.travel.active != 0 || store.lane_count(track) != 4 || store.record(track).kind != ValueKind::Point) {
    return false;
  }
  if (store.track_running(track) || store.change_waiting(track)) return false;
  const std::array<float, 4> e = layout_edges(n.layout);
  if (!store.settled_at(track, e)) return false;
  const std::uint32_t first = store.first_lane(track);
  const std::span<const float> values = store.lane_values();
  for (std::uint32_t i = 0; i < 4; ++i) {
    if (!std::isfinite(e[i]) || !same_bits(e[i] + 0.0f, e[i])) return false;
    if (!same_bits(values[first + i], e[i]) || !same_bits(store.effective_goal(first + i), e[i])) return false;
  }
  return same_bits(e[2] - e[0], n.layout.width) && same_bits(e[3] - e[1], n.layout.height);
}

void Scene::let_go_if_resting(NodeId id) {
  const auto s = slot_of(id);
  if (!s) return;
  SceneNode& n = nodes_[*s];
  const std::optional<PropSlot> fs = n.props[prop::Frame];
  if (!slot_live(fs) || store.find(id, prop::Frame) != fs->track || !rests_at_layout(n, fs->track)) return;
  store.unlink(id, fs->track);
  store.release_track(fs->track);
  n.props[prop::Frame].reset();
  n.frame_let_go = 1;
}

// Run before the store steps: the tracks the last step listed are the only ones that
// can have come to rest since, with those made again, and a track let go now is one the
// coming step would not list (it neither runs nor waits with a change).
void Scene::let_go_resting_frames() {
  for (const auto& [track, version] : store.changes()) {
    // Most listed tracks still run: they are passed over without a look at their node.
    if (store.is_live(track, version) && !store.track_running(track) && store.record(track).prop == prop::Frame) {
      let_go_if_resting(store.record(track).node);
    }
  }
  for (const NodeId id : frames_held_) let_go_if_resting(id);
  frames_held_.clear();
}

// The layout has not changed since the track was let go: the track is made again at its
// edges, resting, without a change to list, as the let-go track stood.
void Scene::hold_frame(std::uint32_t slot) {
  SceneNode& n = mut(slot);
  if (n.frame_let_go == 0) return;
  n.frame_let_go = 0;
  const std::array<float, 4> e = layout_edges(n.layout);
  const std::uint32_t track = store.track(n.id, prop::Frame, ValueKind::Point, e, 4);
  n.props[prop::Frame] = PropSlot{track, store.record(track).version};
  frames_held_.push_back(n.id);
}

std::optional<Rect> Scene::frame_goal(NodeId id) const {
  if (auto goal = store.goal_rect_of(id, prop::Frame)) return goal;
  const auto s = slot_of(id);
  if (!s || nodes_[*s].frame_let_go == 0) return std::nullopt;
  const std::array<float, 4> e = layout_edges(nodes_[*s].layout);
  return Rect{e[0], e[1], e[2] - e[0], e[3] - e[1]};
}

}  // namespace kelp_motion
