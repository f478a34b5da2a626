#pragma once
// The motion store of one window: one track per (node, property), each a block
// of 1..16 lanes. Lanes of every track live side by side in parallel arrays so
// the per-frame step walks plain arrays, and freed blocks and slots are reused.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kelp_motion/segment.h"
#include "kelp_motion/store/flat_index.h"
#include "kelp_motion/value.h"

namespace kelp_motion {

// A request to move a track.
struct Transition {
  enum VelocityMode : std::uint32_t { Inherit = 0, FromRest = 1, Explicit = 2 };
  enum Blend : std::uint8_t { Auto = 0, Replace = 1, Add = 2 };

  std::uint32_t velocity_mode = Inherit;
  float velocity = 0.0f;
  MotionSpec spec{};
  std::uint64_t token = 0;
  float delay = 0.0f;
  std::uint8_t blend = Auto;

  static Transition of(MotionSpec s) {
    Transition t;
    t.spec = s;
    return t;
  }
  static bool same(const Transition& a, const Transition& b);
};

// What the step reports; each event is visible for one frame.
struct MotionEvent {
  enum Kind : std::uint8_t { Settled, Done };
  Kind kind;
  PropId prop;
  std::uint32_t track;    // Settled
  std::uint32_t version;  // Settled
  NodeId node;
  std::uint64_t token;    // Done
  std::uint8_t completed; // Done: 1 reached its end, 0 cut short
};

struct TrackRecord {
  NodeId node = 0;
  std::uint64_t token = 0;
  double expected_end = 0.0;
  std::uint32_t version = 0;
  std::uint32_t serial = 0;
  std::int32_t next = -1;
  PropId prop = 0;
  ValueKind kind = ValueKind::Point;
  std::uint8_t live = 0;
};

struct Clock {
  double time = 0.0;
  float rate = 1.0f;
  std::uint32_t users = 0;
};

struct RetargetProbe {
  std::uint64_t count = 0;
  float largest_jump = 0.0f;
};

struct TrackHandle {
  std::uint32_t track;
  std::uint32_t version;
  bool changed;
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

struct LaneState {
  float value;
  float velocity;
};

class Store {
 public:
  Store();

  // --- tracks ---
  std::uint32_t track(NodeId node, PropId prop, ValueKind kind, std::span<const float> initial, std::size_t n);
  void jump(std::uint32_t track, std::span<const float> values);
  TrackHandle jump1(NodeId node, PropId prop, ValueKind kind, float v);
  TrackHandle jump2(NodeId node, PropId prop, ValueKind kind, std::array<float, 2> v);
  TrackHandle jump4(NodeId node, PropId prop, ValueKind kind, std::array<float, 4> v);
  void release_track(std::uint32_t track);
  void unlink(NodeId node, std::uint32_t track);
  void release_node(NodeId node);
  bool settled_at(std::uint32_t track, std::span<const float> values) const;
  void shift(std::uint32_t track, std::span<const float> deltas);

  // --- reads ---
  std::optional<std::uint32_t> find(NodeId node, PropId prop) const;
  bool is_live(std::uint32_t track, std::uint32_t version) const;
  bool goals(std::uint32_t track, std::uint32_t version, std::span<float> out) const;
  std::array<float, 4> goal4(std::uint32_t track) const;
  std::optional<Rect> goal_rect_of(NodeId node, PropId prop) const;
  std::optional<std::span<const float>> values(std::uint32_t track, std::uint32_t version) const;
  bool sample(std::uint32_t track, std::uint32_t version, std::span<float> values_out,
              std::span<float> velocities_out) const;
  float effective_goal(std::uint32_t lane) const;
  LaneState sample_at(std::uint32_t lane, double t) const;

  std::optional<float> value1(NodeId node, PropId prop) const;
  // The current values of a four-lane track (a colour).
  std::optional<std::array<float, 4>> value4(NodeId node, PropId prop) const;
  std::optional<float> goal1(NodeId node, PropId prop) const;
  std::optional<std::array<float, 2>> goal2(NodeId node, PropId prop) const;
  std::optional<Rect> goal_rect(NodeId node, PropId prop) const;
  std::optional<std::array<float, 2>> velocity2(NodeId node, PropId prop) const;
  bool is_running(NodeId node, PropId prop) const;
  bool any_running(NodeId node, std::span<const PropId> props) const;
  bool has_motion(NodeId node) const;
  // Whether any track, running or settled, belongs to the node.
  bool has_tracks(NodeId node) const { return nodes_.contains(node); }
  // The stamp of the node's tracks while none of them runs; 0 for a node without tracks,
  // none while one of them runs. Every change to any of the node's tracks (one made,
  // jumped, shifted, started, settled, released or unlinked, its clock's rate set) gives
  // it a stamp no store in the process gave before, so two reads with the same stamp read
  // the same tracks holding the same values. A 64-bit count that does not wrap.
  std::optional<std::uint64_t> settled_stamp(NodeId node) const {
    const std::uint32_t* at = nodes_.find(node);
    if (at == nullptr) return 0;
    const NodeTracks& t = node_tracks_[*at];
    if (t.running != 0) return std::nullopt;
    return t.stamp;
  }
  // Replaced, by a stamp no store in the process gave before, with every change that
  // replaces a node's settled stamp or makes or removes a node's tracks: while it holds,
  // every node's settled_stamp reads as it did. A store made anew starts with a fresh one.
  std::uint64_t change_stamp() const { return change_stamp_; }

  // --- clocks ---
  // Sets the store clock to the window's motion time. The node clocks move only when
  // the window's paint steps them, by what the motion time moved since its last step.
  void set_time(double t);
  double time() const { return time_; }
  float clock_rate(NodeId node) const;
  double clock_time(NodeId node) const;
  void set_node_rate(NodeId node, float rate);
  std::optional<double> next_wake() const;

  // --- motion ---
  bool animate(std::uint32_t track, std::span<const float> targets, Transition& transition,
               std::optional<std::span<const float>> velocities = std::nullopt);
  TrackHandle animate1_or_create(NodeId node, PropId prop, ValueKind kind, Transition transition, float goal);
  void step();

  // --- settings and outputs ---
  float scale() const { return scale_; }
  void set_scale(float s) { scale_ = s; }
  bool reduced_motion() const { return reduced_ != 0; }
  void set_reduced_motion(bool on) { reduced_ = on ? 1 : 0; }
  void enable_probe() { probe_ = RetargetProbe{}; }
  const std::optional<RetargetProbe>& probe() const { return probe_; }
  // What the probe counted since the last take; it keeps counting from zero.
  std::optional<RetargetProbe> take_probe() {
    if (!probe_) return std::nullopt;
    return std::exchange(*probe_, RetargetProbe{});
  }

  std::span<const MotionEvent> events() const { return {events_.data(), visible_}; }
  std::span<const std::pair<std::uint32_t, std::uint32_t>> changes() const { return changes_; }
  std::size_t running_count() const { return running_.size(); }
  std::span<const std::uint32_t> running() const { return running_; }
  const TrackRecord& record(std::uint32_t track) const { return slot(track).rec; }
  std::size_t track_count() const { return tracks_.size(); }
  std::uint32_t first_lane(std::uint32_t track) const { return slot(track).first; }
  std::uint32_t lane_count(std::uint32_t track) const { return slot(track).count; }
  bool track_running(std::uint32_t track) const { return slot(track).running_pos >= 0; }
  // Whether a jump or shift of the track waits for the next step to list it among the changes.
  bool change_waiting(std::uint32_t track) const { return slot(track).change_waiting != 0; }
  std::uint32_t track_clock(std::uint32_t track) const { return slot(track).clock; }
  std::span<const float> lane_values() const { return value_; }
  const Segment& lane_segment(std::uint32_t lane) const { return segment_[lane_check(lane)]; }
  std::size_t stacked_count(std::uint32_t lane) const;
  std::size_t pending_count(std::uint32_t lane) const;
  bool any_node_clock() const { return !node_clock_.empty(); }
  std::uint32_t clock_users(std::uint32_t clock) const { return clocks_.at(clock).users; }
  std::optional<std::uint32_t> node_clock(NodeId node) const;
  const Clock& clock(std::uint32_t id) const { return clocks_.at(id); }
  // The clock table that the window's paint steps; entry 0 stands for the store clock.
  std::span<Clock> node_clocks() { return clocks_; }
  // The node's tracks, newest first.
  std::vector<std::uint32_t> node_tracks(NodeId node) const;

 private:
  struct TrackSlot {
    std::uint32_t first = 0;
    std::uint8_t count = 0;
    double busy_until = 0.0;
    double next_due = 0.0;
    std::int32_t running_pos = -1;
    TrackRecord rec;
    std::uint32_t clock = 0;
    std::uint8_t idle_reported = 0;
    std::uint8_t change_waiting = 0;  // listed in pending_changes_
    std::uint8_t counted = 0;         // counted among its node's running tracks
  };
  struct Stacked {
    Segment seg;
    std::int32_t next = -1;
  };
  struct Pending {
    MotionSpec spec;
    double start = 0.0;
    float target = 0.0f;
    float velocity = 0.0f;
    std::int32_t next = -1;
    std::uint8_t blend = 0;
  };
  // A node's chain of tracks: its newest track, how many of its tracks run, and the
  // stamp of their last change (see settled_stamp).
  struct NodeTracks {
    std::uint64_t stamp = 0;
    std::uint32_t first = 0;
    std::uint32_t running = 0;
  };
  struct Key {
    NodeId node;
    PropId prop;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept {
      return std::hash<std::uint64_t>{}(k.node * 0x9E3779B97F4A7C15ull ^ k.prop);
    }
  };

  TrackSlot& slot(std::uint32_t track);
  const TrackSlot& slot(std::uint32_t track) const;
  std::uint32_t lane_check(std::uint32_t lane) const;
  TrackHandle jump_n(NodeId node, PropId prop, ValueKind kind, std::span<const float> v);
  void check_lanes(NodeId node, PropId prop, std::uint32_t have, std::size_t want) const;
  void drop_stack(std::uint32_t lane);
  void drop_pending(std::uint32_t lane);
  void emit_done(const TrackSlot& t, std::uint64_t token, std::uint8_t completed);
  void remove_running(std::uint32_t track);
  void add_running(std::uint32_t track);
  double track_time(const TrackSlot& t) const;
  float clock_rate_of(std::uint32_t clock) const;
  void retarget(std::uint32_t lane, const MotionSpec& spec, std::uint8_t blend, bool has_velocity, double t,
                float goal, float velocity, float tol, float speed_tol);
  void queue_pending(std::uint32_t lane, const Pending& p);
  void apply_due(std::uint32_t track, double t);
  void refresh_window(std::uint32_t track);
  void on_animated(std::uint32_t track, std::uint64_t token, double expected_end);
  void list_change(std::uint32_t track);
  std::uint32_t clock_for_rate(float rate);
  NodeTracks* node_entry(NodeId node);
  void restamp(NodeTracks& entry);
  void node_changed(NodeId node);
  void erase_node(NodeId node);

  // lanes
  std::vector<float> goal_;
  std::vector<float> value_;
  std::vector<float> velocity_;
  std::vector<Segment> segment_;
  std::vector<std::int32_t> stack_head_;
  std::vector<std::int32_t> pending_head_;
  std::vector<MotionSpec> lane_spec_;
  // tracks
  std::vector<TrackSlot> tracks_;
  // pools
  std::vector<Stacked> stacked_;
  std::int32_t stacked_free_ = -1;
  std::vector<Pending> pending_;
  std::int32_t pending_free_ = -1;
  std::array<std::vector<std::uint32_t>, MAX_LANES + 1> free_blocks_;
  std::vector<std::uint32_t> free_tracks_;
  std::vector<std::uint32_t> running_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> changes_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pending_changes_;
  std::vector<MotionEvent> events_;
  std::size_t visible_ = 0;
  std::vector<Clock> clocks_;
  std::vector<std::uint32_t> free_clocks_;
  FlatIndex<Key, KeyHash> track_map_;
  // How many tracks each of the first properties has: a read of a property no node
  // animates (most reads of a frame) is answered without hashing into the map.
  std::array<std::uint32_t, 128> prop_tracks_{};
  // Each node's entry in node_tracks_, which holds the head of its chain.
  FlatIndex<NodeId, std::hash<NodeId>> nodes_;
  std::vector<NodeTracks> node_tracks_;
  std::vector<std::uint32_t> free_node_tracks_;
  std::uint64_t change_stamp_ = 0;  // see change_stamp
  std::unordered_map<NodeId, std::uint32_t> node_clock_;
  double time_ = 0.0;
  float scale_ = 2.0f;
  std::uint8_t reduced_ = 0;
  std::optional<RetargetProbe> probe_;
};

}  // namespace kelp_motion
