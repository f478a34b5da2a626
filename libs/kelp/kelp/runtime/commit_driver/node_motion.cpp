// What the commits' own motion says for hover and the caret: whether a node, or
// anything in the window, moves by a flight, a following stack or a row
// follower, the records of the following stacks with their rows' shown extents,
// and which nodes the last paint left unseen.

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "kelp/commit/apply/unseen.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/motion/tracks.h"
#include "kelp/runtime/commit_driver/driver.h"

namespace kelp::runtime::commit_driver {

namespace {

// A follower at rest: on its target and slow.
bool settled(const runtime::scroll::ScrollFollower& f) {
  return std::fabs(f.value - f.target) <= 1.0f / 128.0f && std::fabs(f.velocity) <= 0.5f;
}

}  // namespace

bool Driver::moves_by_commit(commit::NodeId id) const {
  const auto* scene = dynamic_cast<const commit::apply::motion::SceneMotion*>(motion_.get());
  if (scene == nullptr) return false;
  const commit::apply::motion::FollowStacks& stacks = scene->follow_stacks();
  if (const auto s = stacks.find(id); s != stacks.end() && s->second.growing) return true;
  const commit::apply::motion::RowFollowers& followers = scene->row_followers();
  if (const auto f = followers.find(id); f != followers.end() && !settled(f->second)) return true;
  const std::vector<commit::apply::motion::SettleEntry>& flying = scene->flight_state().settle;
  return std::ranges::any_of(flying, [id](const commit::apply::motion::SettleEntry& e) { return e.id == id; });
}

bool Driver::any_motion_by_commit() const {
  const auto* scene = dynamic_cast<const commit::apply::motion::SceneMotion*>(motion_.get());
  if (scene == nullptr) return false;
  if (!scene->flight_state().settle.empty()) return true;
  if (std::ranges::any_of(scene->follow_stacks(), [](const auto& s) { return s.second.growing; })) return true;
  return std::ranges::any_of(scene->row_followers(), [](const auto& f) { return !settled(f.second); });
}

std::optional<runtime::StackMotion> Driver::stack_motion(commit::NodeId id) const {
  const auto* scene = dynamic_cast<const commit::apply::motion::SceneMotion*>(motion_.get());
  if (scene == nullptr) return std::nullopt;
  const auto s = scene->follow_stacks().find(id);
  if (s == scene->follow_stacks().end()) return std::nullopt;
  const commit::apply::motion::FollowStackState& st = s->second;
  return runtime::StackMotion{.children = st.rows, .offsets = &st.row_tops, .base = st.top_inset, .gap = st.gap};
}

std::optional<float> Driver::extent_follower(commit::NodeId id) const {
  const auto* scene = dynamic_cast<const commit::apply::motion::SceneMotion*>(motion_.get());
  if (scene == nullptr) return std::nullopt;
  const auto f = scene->row_followers().find(id);
  if (f == scene->row_followers().end()) return std::nullopt;
  return f->second.value;
}

std::vector<std::uint8_t> Driver::unseen_nodes(std::span<const commit::FlatNode> nodes) const {
  std::vector<std::uint8_t> marks = commit::motion::MotionTracks::sync(state.last_paint, nodes);
  if (std::ranges::none_of(marks, [](std::uint8_t m) { return m != 0; })) marks.clear();
  return marks;
}

}  // namespace kelp::runtime::commit_driver
