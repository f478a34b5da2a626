/*
 * Keeps animated properties as tracks, one per node and property, whose lanes are slots in
 * parallel arrays. track() finds or creates a track, the jump calls put it at rest on a value, and
 * the release calls return its id and lanes to free lists. A node's tracks form a linked chain
 * headed by its NodeTracks entry, and running tracks are also listed in running_. Changes give the
 * node and the store a new stamp. Tracks take their time from the store or from a clock shared by
 * nodes of equal rate.
 */
#include "kelp_motion/store/store.h"

#include <atomic>
#include <cmath>
#include <limits>

#include "base/fatal.h"

namespace kelp_motion {
namespace {
constexpr double kStoreInf = std::numeric_limits<double>::infinity();

// Counted across the process: a store made where another lay gives none of the stamps
// the other gave, so a stamp kept from one is never met in the other.
std::uint64_t fresh_stamp() {
  static std::atomic<std::uint64_t> last{0};
  // fetch_add returns the old count, so the first stamp is 1 and 0 is not handed out. Relaxed
  // order is enough, because stamps need only be distinct.
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}
}  // namespace

bool Transition::same(const Transition& a, const Transition& b) {
  if (!(a.delay == b.delay) || a.token != b.token || a.blend != b.blend || a.velocity_mode != b.velocity_mode) {
    return false;
  }
  // The velocity matters only in Explicit mode, so two transitions in another mode are the same
  // even if their unused velocities differ.
  if (a.velocity_mode == Explicit && !(a.velocity == b.velocity)) return false;
  return MotionSpec::same(a.spec, b.spec);
}

Store::Store() : change_stamp_(fresh_stamp()) {}

// The pointer leads into node_tracks_, which track() may grow and whose slots are reused after
// erase_node. Look it up again after either.
Store::NodeTracks* Store::node_entry(NodeId node) {
  const std::uint32_t* at = nodes_.find(node);
  return at == nullptr ? nullptr : &node_tracks_[*at];
}

// Node and store get the same stamp, so change_stamp_ differs from its earlier value after a
// change to a node.
void Store::restamp(NodeTracks& entry) {
  entry.stamp = fresh_stamp();
  change_stamp_ = entry.stamp;
}

void Store::node_changed(NodeId node) {
  if (NodeTracks* t = node_entry(node)) restamp(*t);
}

void Store::erase_node(NodeId node) {
  const std::uint32_t* at = nodes_.find(node);
  if (at == nullptr) return;
  // The slot is saved before the erase because `at` points into the index and is valid only until
  // the next put or erase. The node's tracks are left as they are.
  free_node_tracks_.push_back(*at);
  nodes_.erase(node);
  change_stamp_ = fresh_stamp();
}

// Checks the range only: a released track still has its slot, so callers that care must test live
// or the version.
Store::TrackSlot& Store::slot(std::uint32_t track) {
  if (track >= tracks_.size()) base::fatal("index out of bounds: track " + std::to_string(track));
  return tracks_[track];
}
const Store::TrackSlot& Store::slot(std::uint32_t track) const {
  if (track >= tracks_.size()) base::fatal("index out of bounds: track " + std::to_string(track));
  return tracks_[track];
}

void Store::check_lanes(NodeId node, PropId prop, std::uint32_t have, std::size_t want) const {
  if (have != want) {
    base::fatal("property " + debug_prop(prop) + " of " + debug_node(node) + " was created with " +
                std::to_string(have) + " lanes, used with " + std::to_string(want));
  }
}

// Returns the existing track untouched, ignoring `initial`, or creates one at rest. Lanes beyond
// the end of `initial` start at 0. A lane count other than the one the track was created with is
// fatal.
std::uint32_t Store::track(NodeId node, PropId prop, ValueKind kind, std::span<const float> initial, std::size_t n) {
  if (const std::uint32_t* id = track_map_.find({node, prop})) {
    check_lanes(node, prop, tracks_[*id].count, n);
    return *id;
  }
  if (!(n > 0 && n <= MAX_LANES)) base::fatal("assertion failed: n > 0 && n <= MAX_LANES");
  std::uint32_t first;
  // Free blocks are kept by size, so a reused one has exactly n lanes. Otherwise the per-lane
  // arrays grow together, which keeps one lane number valid in each of them.
  if (auto& list = free_blocks_[n]; !list.empty()) {
    first = list.back();
    list.pop_back();
  } else {
    first = static_cast<std::uint32_t>(goal_.size());
    const std::size_t size = goal_.size() + n;
    goal_.resize(size);
    value_.resize(size);
    velocity_.resize(size);
    segment_.resize(size);
    stack_head_.resize(size, -1);
    pending_head_.resize(size, -1);
    lane_spec_.resize(size);
  }
  // A reused block still holds the state of its former track, so the lanes are reset here whatever
  // their origin.
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t lane = first + i;
    const float v = i < initial.size() ? initial[i] : 0.0f;
    goal_[lane] = v;
    value_[lane] = v;
    velocity_[lane] = 0.0f;
    segment_[lane] = Segment::rest();
    stack_head_[lane] = -1;
    pending_head_[lane] = -1;
    lane_spec_[lane] = MotionSpec::jump();
  }
  // The new track goes to the front of the node's chain and links to the former first one; -1 ends
  // the chain.
  std::int32_t head = -1;
  if (const NodeTracks* entry = node_entry(node)) head = static_cast<std::int32_t>(entry->first);
  std::uint32_t clock = 0;
  if (auto it = node_clock_.find(node); it != node_clock_.end()) clock = it->second;

  std::uint32_t id;
  std::uint32_t version = 0;
  if (!free_tracks_.empty()) {
    id = free_tracks_.back();
    free_tracks_.pop_back();
    // Raising the version makes handles to the former track stale. If id 5 was released at version
    // 2, it returns as version 3, and is_live(5, 2) is false.
    version = tracks_[id].rec.version + 1;
  } else {
    id = static_cast<std::uint32_t>(tracks_.size());
    tracks_.emplace_back();
  }
  TrackSlot& t = tracks_[id];
  t.rec = TrackRecord{node, 0, -kStoreInf, version, 0, head, prop, kind, 1};
  t.first = first;
  t.count = static_cast<std::uint8_t>(n);
  // The infinities mean not busy and nothing due. They also survive the clock shift in
  // set_node_rate, since adding a finite number leaves them unchanged.
  t.busy_until = -kStoreInf;
  t.next_due = kStoreInf;
  t.running_pos = -1;
  t.clock = clock;
  t.idle_reported = 0;
  t.change_waiting = 0;
  t.counted = 0;
  track_map_.put({node, prop}, id);
  // This count lets find() answer for a property without tracks before it probes the map.
  // release_track takes it down again.
  if (prop < prop_tracks_.size()) ++prop_tracks_[prop];
  NodeTracks* entry = node_entry(node);
  if (entry == nullptr) {
    std::uint32_t at = 0;
    if (!free_node_tracks_.empty()) {
      at = free_node_tracks_.back();
      free_node_tracks_.pop_back();
    } else {
      at = static_cast<std::uint32_t>(node_tracks_.size());
      node_tracks_.emplace_back();
    }
    nodes_.put(node, at);
    entry = &node_tracks_[at];
    *entry = NodeTracks{};
  }
  entry->first = id;
  restamp(*entry);
  return id;
}

// Hands the lane's stacked segments to the free list one by one. `next` has to be read first,
// because the same field then links the free list.
void Store::drop_stack(std::uint32_t lane) {
  std::int32_t i = stack_head_[lane];
  while (i >= 0) {
    const std::int32_t next = stacked_[i].next;
    stacked_[i].next = stacked_free_;
    stacked_free_ = i;
    i = next;
  }
  stack_head_[lane] = -1;
}

void Store::drop_pending(std::uint32_t lane) {
  std::int32_t i = pending_head_[lane];
  while (i >= 0) {
    const std::int32_t next = pending_[i].next;
    pending_[i].next = pending_free_;
    pending_free_ = i;
    i = next;
  }
  pending_head_[lane] = -1;
}

// `completed` is 1 for a motion that ran to its end and 0 for one that was cut off; the callers
// here pass 0.
void Store::emit_done(const TrackSlot& t, std::uint64_t token, std::uint8_t completed) {
  events_.push_back(MotionEvent{MotionEvent::Done, t.rec.prop, 0, 0, t.rec.node, token, completed});
}

void Store::remove_running(std::uint32_t track) {
  TrackSlot& t = slot(track);
  if (t.running_pos < 0) return;
  const std::size_t pos = static_cast<std::size_t>(t.running_pos);
  const std::uint32_t last = running_.back();
  // The last entry fills the gap, so removal takes constant time but changes the order: taking 4
  // out of {4, 7, 9} leaves {9, 7}. The track's own position is cleared afterwards, because it may
  // itself be the last entry, and the line that updates `last` would otherwise set it again.
  running_[pos] = last;
  tracks_[last].running_pos = static_cast<std::int32_t>(pos);
  running_.pop_back();
  t.running_pos = -1;
  NodeTracks* entry = node_entry(t.rec.node);
  // release_node erases the entry before it releases the tracks, so there is no count left to
  // lower.
  if (entry == nullptr) {
    t.counted = 0;
    return;
  }
  // A track taken out by unlink can still be running but is no longer counted; lowering the count
  // again would make it too small.
  if (t.counted != 0) --entry->running;
  t.counted = 0;
  restamp(*entry);
}

void Store::add_running(std::uint32_t track) {
  TrackSlot& t = slot(track);
  if (t.running_pos >= 0) return;
  t.running_pos = static_cast<std::int32_t>(running_.size());
  running_.push_back(track);
  if (NodeTracks* entry = node_entry(t.rec.node)) {
    ++entry->running;
    t.counted = 1;
    restamp(*entry);
  }
}

// Ends whatever the track was doing: stacked and pending motion is dropped, and every lane rests
// on its new value. `values` must cover all lanes, and extra entries are ignored.
void Store::jump(std::uint32_t track, std::span<const float> values) {
  TrackSlot& t = slot(track);
  if (values.size() < t.count) base::fatal("index out of bounds: jump values");
  for (std::uint32_t i = 0; i < t.count; ++i) {
    const std::uint32_t lane = t.first + i;
    drop_stack(lane);
    drop_pending(lane);
    segment_[lane] = Segment::rest();
    goal_[lane] = values[i];
    value_[lane] = values[i];
    velocity_[lane] = 0.0f;
    lane_spec_[lane] = MotionSpec::jump();
  }
  t.busy_until = -kStoreInf;
  t.next_due = kStoreInf;
  // A token still held belongs to the motion just cut off, so it is reported as not completed.
  // Clearing it keeps it from being reported twice.
  if (t.rec.token != 0) {
    const std::uint64_t token = t.rec.token;
    t.rec.token = 0;
    emit_done(t, token, 0);
  }
  t.rec.serial += 1;
  remove_running(track);
  // remove_running gives a new stamp only if the track was running, so a jump on a resting track
  // needs this one.
  node_changed(t.rec.node);
  list_change(track);
}

void Store::list_change(std::uint32_t track) {
  TrackSlot& t = slot(track);
  t.change_waiting = 1;
  // The version goes along with the id, so that an entry can be told from a later track that
  // reuses the id.
  pending_changes_.emplace_back(track, t.rec.version);
}

TrackHandle Store::jump_n(NodeId node, PropId prop, ValueKind kind, std::span<const float> v) {
  if (const std::uint32_t* id = track_map_.find({node, prop})) {
    check_lanes(node, prop, tracks_[*id].count, v.size());
    // A jump to where the track already rests changes nothing: no stamp, no listed change, and
    // false in the handle. A second jump1 to 0 ends here.
    if (settled_at(*id, v)) return {*id, tracks_[*id].rec.version, false};
  }
  const std::uint32_t id = track(node, prop, kind, v, v.size());
  // A new track already holds v, but the jump is still needed to list the change.
  jump(id, v);
  return {id, tracks_[id].rec.version, true};
}

TrackHandle Store::jump1(NodeId node, PropId prop, ValueKind kind, float v) {
  const float a[1] = {v};
  return jump_n(node, prop, kind, a);
}
TrackHandle Store::jump2(NodeId node, PropId prop, ValueKind kind, std::array<float, 2> v) {
  return jump_n(node, prop, kind, v);
}
TrackHandle Store::jump4(NodeId node, PropId prop, ValueKind kind, std::array<float, 4> v) {
  return jump_n(node, prop, kind, v);
}

// Does nothing on a track already released. It leaves the node's chain alone: unlink takes out a
// single track, and release_node drops the whole chain.
void Store::release_track(std::uint32_t track) {
  TrackSlot& t = slot(track);
  if (t.rec.live == 0) return;
  for (std::uint32_t i = 0; i < t.count; ++i) {
    drop_stack(t.first + i);
    drop_pending(t.first + i);
  }
  remove_running(track);
  if (track_map_.erase({t.rec.node, t.rec.prop}) && t.rec.prop < prop_tracks_.size()) {
    --prop_tracks_[t.rec.prop];
  }
  // The lanes go back under their count, where track() looks for a block of the same size.
  free_blocks_[t.count].push_back(t.first);
  if (t.rec.token != 0) {
    const std::uint64_t token = t.rec.token;
    t.rec.token = 0;
    emit_done(t, token, 0);
  }
  t.rec.live = 0;
  free_tracks_.push_back(track);
  node_changed(t.rec.node);
}

void Store::unlink(NodeId node, std::uint32_t track) {
  NodeTracks* entry = node_entry(node);
  if (entry == nullptr) return;
  TrackSlot& t = slot(track);
  // A running track that leaves the chain runs no longer among the node's.
  if (t.counted != 0 && t.rec.node == node) {
    --entry->running;
    t.counted = 0;
  }
  restamp(*entry);
  const std::int32_t next = t.rec.next;
  if (entry->first == track) {
    // With its last track gone the node loses its entry, so an entry in nodes_ has a chain with at
    // least one track.
    if (next < 0) {
      erase_node(node);
    } else {
      entry->first = static_cast<std::uint32_t>(next);
    }
    return;
  }
  // The chain is linked one way, so the predecessor has to be searched for. In 7, 4, 2, taking out
  // 4 makes 7 point to 2.
  std::int32_t cur = static_cast<std::int32_t>(entry->first);
  while (cur >= 0) {
    TrackSlot& c = tracks_[cur];
    if (c.rec.next == static_cast<std::int32_t>(track)) {
      c.rec.next = next;
      return;
    }
    cur = c.rec.next;
  }
}

void Store::release_node(NodeId node) {
  if (auto it = node_clock_.find(node); it != node_clock_.end()) {
    const std::uint32_t c = it->second;
    node_clock_.erase(it);
    // Clock 0 is the store's own time and has no users to count. Another clock is free for reuse
    // once its last node lets go.
    if (c != 0 && --clocks_[c].users == 0) free_clocks_.push_back(c);
  }
  const NodeTracks* entry = node_entry(node);
  if (entry == nullptr) return;
  // The head is read before erase_node frees the slot. Erasing first also spares the tracks below
  // from updating a node that is going away.
  std::int32_t cur = static_cast<std::int32_t>(entry->first);
  erase_node(node);
  while (cur >= 0) {
    const std::int32_t next = tracks_[cur].rec.next;
    release_track(static_cast<std::uint32_t>(cur));
    cur = next;
  }
}

bool Store::settled_at(std::uint32_t track, std::span<const float> values) const {
  const TrackSlot& t = slot(track);
  if (t.running_pos >= 0) return false;
  // A resting track may still hold a token, and a jump must go through to report it.
  if (t.rec.token != 0) return false;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::uint32_t lane = lane_check(t.first + static_cast<std::uint32_t>(i));
    // The stored value must match as well as the goal. NaN equals nothing, so a jump to NaN is not
    // skipped.
    if (!(goal_[lane] == values[i]) || !(value_[lane] == values[i]) || !(velocity_[lane] == 0.0f) ||
        pending_head_[lane] >= 0 || stack_head_[lane] >= 0 || !segment_[lane].is_rest()) {
      return false;
    }
  }
  return true;
}

std::uint32_t Store::lane_check(std::uint32_t lane) const {
  if (lane >= goal_.size()) base::fatal("index out of bounds: lane " + std::to_string(lane));
  return lane;
}

// Moves the track without disturbing its motion: segments hold offsets from the goal, so they need
// no change. With goal 100 and value 60, a shift by 5 gives 105 and 65. Pending targets move too,
// or a delayed motion would later head for the old place.
void Store::shift(std::uint32_t track, std::span<const float> deltas) {
  TrackSlot& t = slot(track);
  for (std::size_t i = 0; i < deltas.size() && i < t.count; ++i) {
    const float d = deltas[i];
    if (d == 0.0f) continue;
    const std::uint32_t lane = t.first + static_cast<std::uint32_t>(i);
    goal_[lane] += d;
    value_[lane] += d;
    for (std::int32_t p = pending_head_[lane]; p >= 0; p = pending_[p].next) pending_[p].target += d;
  }
  node_changed(t.rec.node);
  list_change(track);
}

// --- reads ---

std::optional<std::uint32_t> Store::find(NodeId node, PropId prop) const {
  if (prop < prop_tracks_.size() && prop_tracks_[prop] == 0) return std::nullopt;
  const std::uint32_t* id = track_map_.find({node, prop});
  if (id == nullptr) return std::nullopt;
  return *id;
}

bool Store::is_live(std::uint32_t track, std::uint32_t version) const {
  return track < tracks_.size() && tracks_[track].rec.live != 0 && tracks_[track].rec.version == version;
}

// The last pending entry wins, so a delayed goal is visible before its motion starts. Without
// pending entries this is the current goal.
float Store::effective_goal(std::uint32_t lane) const {
  float g = goal_[lane_check(lane)];
  for (std::int32_t p = pending_head_[lane]; p >= 0; p = pending_[p].next) g = pending_[p].target;
  return g;
}

bool Store::goals(std::uint32_t track, std::uint32_t version, std::span<float> out) const {
  if (!is_live(track, version)) return false;
  const TrackSlot& t = tracks_[track];
  for (std::size_t i = 0; i < out.size() && i < t.count; ++i) out[i] = effective_goal(t.first + i);
  return true;
}

std::array<float, 4> Store::goal4(std::uint32_t track) const {
  const TrackSlot& t = slot(track);
  std::array<float, 4> g{};
  for (std::uint32_t i = 0; i < 4; ++i) g[i] = effective_goal(t.first + i);
  return g;
}

std::optional<Rect> Store::goal_rect_of(NodeId node, PropId prop) const {
  auto id = find(node, prop);
  if (!id) return std::nullopt;
  const auto g = goal4(*id);
  // The lanes hold two corners, while the Rect takes a corner and a size: {10, 20, 110, 70}
  // becomes {10, 20, 100, 50}.
  return Rect{g[0], g[1], g[2] - g[0], g[3] - g[1]};
}

// The span looks into value_, so it must not be kept over a track() call, which may grow that
// array.
std::optional<std::span<const float>> Store::values(std::uint32_t track, std::uint32_t version) const {
  if (!is_live(track, version)) return std::nullopt;
  const TrackSlot& t = tracks_[track];
  return std::span<const float>(value_).subspan(t.first, t.count);
}

// Adds the lane's own offset and those of its stacked segments to the goal: 50 with offsets -20
// and 5 gives 35. `t` is time on the track's clock, which can differ from the store's. Pending
// motion has no part in it.
LaneState Store::sample_at(std::uint32_t lane, double t) const {
  lane_check(lane);
  const SegmentSample own = segment_[lane].sample(t);
  float value = goal_[lane] + own.offset;
  float velocity = own.velocity;
  for (std::int32_t i = stack_head_[lane]; i >= 0; i = stacked_[i].next) {
    const SegmentSample s = stacked_[i].seg.sample(t);
    value += s.offset;
    velocity += s.velocity;
  }
  return {value, velocity};
}

bool Store::sample(std::uint32_t track, std::uint32_t version, std::span<float> values_out,
                   std::span<float> velocities_out) const {
  if (!is_live(track, version)) return false;
  const TrackSlot& t = tracks_[track];
  if (values_out.size() < t.count || velocities_out.size() < t.count) base::fatal("index out of bounds: sample");
  // Computes the state at the clock's present time, whereas values() returns what is stored in
  // value_.
  const double now = track_time(t);
  for (std::uint32_t i = 0; i < t.count; ++i) {
    const LaneState s = sample_at(t.first + i, now);
    values_out[i] = s.value;
    velocities_out[i] = s.velocity;
  }
  return true;
}

std::size_t Store::stacked_count(std::uint32_t lane) const {
  std::size_t n = 0;
  for (std::int32_t i = stack_head_[lane_check(lane)]; i >= 0; i = stacked_[i].next) ++n;
  return n;
}
std::size_t Store::pending_count(std::uint32_t lane) const {
  std::size_t n = 0;
  for (std::int32_t i = pending_head_[lane_check(lane)]; i >= 0; i = pending_[i].next) ++n;
  return n;
}

std::optional<float> Store::value1(NodeId node, PropId prop) const {
  auto id = find(node, prop);
  if (!id) return std::nullopt;
  return value_[tracks_[*id].first];
}
std::optional<std::array<float, 4>> Store::value4(NodeId node, PropId prop) const {
  auto id = find(node, prop);
  if (!id || tracks_[*id].count < 4) return std::nullopt;
  const std::uint32_t first = tracks_[*id].first;
  return std::array<float, 4>{value_[first], value_[first + 1], value_[first + 2], value_[first + 3]};
}
std::optional<float> Store::goal1(NodeId node, PropId prop) const {
  auto id = find(node, prop);
  if (!id) return std::nullopt;
  return effective_goal(tracks_[*id].first);
}
std::optional<std::array<float, 2>> Store::goal2(NodeId node, PropId prop) const {
  auto id = find(node, prop);
  if (!id) return std::nullopt;
  const std::uint32_t f = tracks_[*id].first;
  return std::array<float, 2>{effective_goal(f), effective_goal(f + 1)};
}
std::optional<Rect> Store::goal_rect(NodeId node, PropId prop) const { return goal_rect_of(node, prop); }
std::optional<std::array<float, 2>> Store::velocity2(NodeId node, PropId prop) const {
  auto id = find(node, prop);
  if (!id) return std::nullopt;
  const std::uint32_t f = tracks_[*id].first;
  // velocity_ is indexed directly, so the second lane is checked here.
  lane_check(f + 1);
  return std::array<float, 2>{velocity_[f], velocity_[f + 1]};
}
bool Store::is_running(NodeId node, PropId prop) const {
  auto id = find(node, prop);
  return id && tracks_[*id].running_pos >= 0;
}
bool Store::any_running(NodeId node, std::span<const PropId> props) const {
  for (const PropId p : props) {
    if (is_running(node, p)) return true;
  }
  return false;
}
bool Store::has_motion(NodeId node) const {
  // A store with nothing running answers without a probe of the node table: the apply
  // asks this of every node it keeps in place.
  if (running_.empty()) return false;
  const std::uint32_t* at = nodes_.find(node);
  if (at == nullptr) return false;
  for (std::int32_t cur = static_cast<std::int32_t>(node_tracks_[*at].first); cur >= 0; cur = tracks_[cur].rec.next) {
    if (tracks_[cur].running_pos >= 0) return true;
  }
  return false;
}
// Lists the newest track first, as track() adds at the front. The result is a copy and stays
// usable while the chain changes.
std::vector<std::uint32_t> Store::node_tracks(NodeId node) const {
  std::vector<std::uint32_t> out;
  const std::uint32_t* at = nodes_.find(node);
  if (at == nullptr) return out;
  for (std::int32_t cur = static_cast<std::int32_t>(node_tracks_[*at].first); cur >= 0; cur = tracks_[cur].rec.next) {
    out.push_back(static_cast<std::uint32_t>(cur));
  }
  return out;
}

// --- clocks ---

void Store::set_time(double t) { time_ = t; }

std::optional<std::uint32_t> Store::node_clock(NodeId node) const {
  auto it = node_clock_.find(node);
  if (it == node_clock_.end()) return std::nullopt;
  return it->second;
}

float Store::clock_rate_of(std::uint32_t clock) const { return clock == 0 ? 1.0f : clocks_[clock].rate; }

double Store::track_time(const TrackSlot& t) const { return t.clock == 0 ? time_ : clocks_[t.clock].time; }

float Store::clock_rate(NodeId node) const {
  auto it = node_clock_.find(node);
  return it == node_clock_.end() ? 1.0f : clock_rate_of(it->second);
}

double Store::clock_time(NodeId node) const {
  auto it = node_clock_.find(node);
  return it == node_clock_.end() || it->second == 0 ? time_ : clocks_[it->second].time;
}

// Nodes of equal rate share one clock, and rate 1 needs none. A newly made clock starts at the
// store's time with no users; the caller has to count itself in.
std::uint32_t Store::clock_for_rate(float rate) {
  if (rate == 1.0f) return 0;
  for (std::uint32_t i = 1; i < clocks_.size(); ++i) {
    // Clocks without users are skipped, because they may be waiting in free_clocks_ with an old
    // time.
    if (clocks_[i].users > 0 && clocks_[i].rate == rate) return i;
  }
  // Fills index 0 with a placeholder, since 0 stands for the store's own time.
  if (clocks_.empty()) clocks_.push_back(Clock{0.0, 1.0f, 0});
  if (!free_clocks_.empty()) {
    const std::uint32_t id = free_clocks_.back();
    free_clocks_.pop_back();
    clocks_[id] = Clock{time_, rate, 0};
    return id;
  }
  clocks_.push_back(Clock{time_, rate, 0});
  return static_cast<std::uint32_t>(clocks_.size() - 1);
}

void Store::set_node_rate(NodeId node, float rate) {
  // A rate that is not finite counts as 1, and a negative one as 0, which stops the clock.
  if (!std::isfinite(rate)) rate = 1.0f;
  if (rate < 0.0f) rate = 0.0f;
  const auto current = node_clock(node);
  if (current ? clock_rate_of(*current) == rate : rate == 1.0f) return;
  const double old_time = clock_time(node);
  const std::uint32_t next = clock_for_rate(rate);
  const double new_time = next == 0 ? time_ : clocks_[next].time;
  // Times are moved by the difference of the two clocks, so motion goes on from the same point. If
  // the old clock shows 2 and the new one 5, a segment from 1.5 to 2.5 becomes 4.5 to 5.5 and is
  // still half done.
  const double d = new_time - old_time;
  for (std::uint32_t id : node_tracks(node)) {
    TrackSlot& t = tracks_[id];
    if (d != 0.0) {
      for (std::uint32_t i = 0; i < t.count; ++i) {
        const std::uint32_t lane = t.first + i;
        segment_[lane].start += d;
        segment_[lane].end += d;
        for (std::int32_t s = stack_head_[lane]; s >= 0; s = stacked_[s].next) {
          stacked_[s].seg.start += d;
          stacked_[s].seg.end += d;
        }
        for (std::int32_t p = pending_head_[lane]; p >= 0; p = pending_[p].next) pending_[p].start += d;
      }
      t.busy_until += d;
      t.next_due += d;
      t.rec.expected_end += d;
    }
    t.clock = next;
    t.idle_reported = 0;
  }
  if (next != 0) {
    // The clock is recorded even if the node has no tracks yet; track() looks it up for those made
    // later.
    clocks_[next].users += 1;
    node_clock_[node] = next;
  } else {
    node_clock_.erase(node);
  }
  // `current` is a copy taken before the map was changed, so it still names the clock to give
  // back.
  if (current && *current != 0 && --clocks_[*current].users == 0) free_clocks_.push_back(*current);
  node_changed(node);
}

// Finds the earliest store time at which a running track falls due. The result is empty when no
// running track has a moving clock, and also as soon as one of them is busy or has no due time.
std::optional<double> Store::next_wake() const {
  std::optional<double> best;
  for (std::uint32_t id : running_) {
    const TrackSlot& t = tracks_[id];
    const float rate = clock_rate_of(t.clock);
    // A stopped clock does not reach its due time, and its rate of 0 must not get to the division
    // below.
    if (rate == 0.0f) continue;
    const double now = track_time(t);
    if (!std::isfinite(t.next_due) || now < t.busy_until) return std::nullopt;
    const double gap = t.next_due - now;
    // The gap is clock time, so it is divided by the rate: 0.5 at rate 2 is 0.25 of store time. An
    // overdue track gives the present time and not an earlier one.
    const double wake = time_ + (gap > 0.0 ? gap : 0.0) / rate;
    if (!best || wake < *best) best = wake;
  }
  return best;
}

}  // namespace kelp_motion
