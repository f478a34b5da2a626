#pragma once
// The scene: animated nodes with a tree, layout rectangles, presence (entry and
// exit looks) and travel between rectangles, resolved once per frame into the
// records paint draws with. All animated values are tracks of the owned store.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kelp_motion/store/store.h"
#include "kelp_motion/value.h"

namespace kelp_motion {

namespace trace {
class Trace;
}

inline constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;

enum PresenceState : std::int32_t { Entering = 0, Present = 1, Leaving = 2 };

// The edge a reveal shows the node from; the opposite side is masked away.
enum class RevealEdge : std::uint8_t { Left, Right, Top, Bottom };

struct Look {
  float reveal_feather = 0.0f;
  std::optional<RevealEdge> reveal_edge;  // none: no reveal
  float opacity = 1.0f;
  float scale = 1.0f;
  std::array<float, 2> anchor{0.5f, 0.5f};
  std::array<float, 4> offset{};  // dx, dy in points; fx, fy as fractions of the size
  float blur = 0.0f;
  float fade = 1.0f;
  std::uint8_t wide = 0;
};

// A node's look as nine numbers: opacity, scale, dx, dy, fx, fy, blur, reveal amount, fade.
using LookMix = std::array<float, 9>;
inline constexpr LookMix kRestLook{1, 1, 0, 0, 0, 0, 0, 0, 1};

struct PresenceSpec {
  float enter_duration = 0.000001f;
  float enter_bounce = 0.0f;
  float exit_duration = 0.000001f;
  float exit_bounce = 0.0f;
  Look enter{};
  Look exit{};
  std::uint8_t exit_flag = 0;

  // The look limited to ranges that read well; `transparent` forces opacity 0.
  static Look clamped(const Look& look, bool transparent);
};

LookMix look_mix(const Look& clamped_look);
bool look_visible(const Look& clamped_look);

struct TravelSpec {
  Transition x{};
  Transition y{};
  std::optional<std::pair<Transition, Transition>> edges;  // leading, trailing
  std::uint8_t travel = 0;

  static TravelSpec instant() {
    TravelSpec s;
    s.x = Transition::of(MotionSpec::jump());
    s.y = Transition::of(MotionSpec::jump());
    return s;
  }
  bool is_instant() const;
};

struct TravelRecord {
  std::uint32_t active = 0;
  std::array<float, 4> from{};
  std::array<float, 4> to{};
  std::array<float, 2> ancestor{};
};

struct ResolvedNode {
  std::optional<NodeId> parent;
  std::int32_t state = Present;
  std::uint32_t exit_epoch = 0;
  NodeId id = 0;
  std::array<float, 4> rect{};
  std::array<float, 2> origin{};
  std::array<float, 4> radii{};
  std::array<float, 4> fill{};
  std::array<float, 4> mask{};
  std::array<float, 4> feathers{};
  float opacity = 1.0f;
  float scale_x = 1.0f;
  float scale_y = 1.0f;
  float rotation = 0.0f;
  float blur = 0.0f;
  std::uint32_t flags = 0;
  float fade = 1.0f;
  std::uint8_t flag = 1;
};

struct PropSlot {
  std::uint32_t track;
  std::uint32_t version;
};

// Aligned to a cache line, with what a pass over every node asks of a node it paints
// in the line that holds the end of the resolved record: its flags and presence, the
// record's stamp, the id with its alive byte and the opacity the node settles at.
struct alignas(64) SceneNode {
  std::optional<ResolvedNode> resolved;
  // Changes whenever `resolved` comes to hold other bits (or none), and only then: each
  // change takes a number no scene in the process gave before, so that a reader that
  // kept the stamp of the record it read knows the slot's record holds the very bits it
  // read while the slot's stamp is the same. 0 goes only with no record.
  std::uint64_t resolved_stamp = 0;
  NodeId id = 0;
  // The opacity the node settles at while it holds no presence and no opacity track
  // slot (`opacity_tracked` 0): the rest look's opacity times the base opacity. Kept by
  // the scene wherever it writes the looks, the base opacity or those two slots.
  float rest_opacity = 1.0f;
  std::uint8_t alive = 0;
  std::uint8_t opacity_tracked = 0;
  std::uint8_t trailing = 0;
  // 1 while the node's frame track, come to rest exactly at its layout, is let go: the
  // node reads as resting there, and whatever moves its frame or its layout makes the
  // track again first.
  std::uint8_t frame_let_go = 0;
  std::int32_t state = Present;
  std::uint32_t exit_epoch = 0;
  std::array<std::optional<PropSlot>, 12> props;
  float reveal_feather = 0.0f;
  std::optional<RevealEdge> reveal_edge;
  Rect layout{};
  std::array<float, 4> base_radius{};
  Color base_fill{};
  std::array<float, 2> anchor{0.5f, 0.5f};
  std::array<float, 2> resolved_base{};
  std::array<float, 2> resolved_size{};
  std::array<float, 2> resolved_pos{};
  TravelRecord travel{};
  PresenceSpec presence{};
  std::uint32_t parent = kNoSlot, first_child = kNoSlot, last_child = kNoSlot, next = kNoSlot, prev = kNoSlot;
  float base_opacity = 1.0f;
  std::uint32_t epoch = 0;
  LookMix look_a = kRestLook;
  LookMix look_b = kRestLook;
};

// Whether two resolved records hold the same values, bit for bit (a zero's sign and a
// NaN's payload count): the test a new resolved record passes to keep its slot's stamp.
bool same_resolved(const ResolvedNode& a, const ResolvedNode& b);

struct SceneNodeSpec {
  std::optional<NodeId> parent;
  Rect rect{};
  std::array<float, 4> radius{};
  Color fill{};  // sRGB-encoded
  PresenceSpec presence{};
  float opacity = 1.0f;
};

// What a property change leaves stale in the paint that reads it.
enum class Invalidation : std::uint8_t {
  Offset = 0,
  Scale = 1,
  Rotation = 2,  // and any other turn
  Opacity = 3,   // and any other level from 0 to 1
  Blur = 4,
  Colors = 5,
  Geometry = 6,  // corner radii and shadow geometry
};

struct Invalidated {
  NodeId node;
  Invalidation kind;
  bool operator==(const Invalidated&) const = default;
};

// How a property's lanes come to rest: its value kind. The scene's own properties have
// theirs; any other property rests as what its changes invalidate.
ValueKind value_kind_of(PropId prop, Invalidation inv);

struct NodeGoal {
  std::array<float, 2> pos{};
  std::array<float, 2> size{};
  std::array<float, 2> child_pos{};
  std::uint8_t moved = 0;
};

struct FrameOutput {
  std::span<const ResolvedNode> changed;
  std::span<const NodeId> removed;
  std::span<const MotionEvent> events;
  bool animating = false;
};

struct TraceEvent {
  NodeId node;
  std::uint32_t bits;
  float duration;
};

// One edge with its velocity; edge sets are left, top, right, bottom.
struct EdgeValue {
  float value = 0.0f;
  float velocity = 0.0f;
};
using Edges = std::array<EdgeValue, 4>;

struct Origin {
  float x, vx, y, vy;
};

// Change bits of a property in the resolved flags and in trace events.
std::uint32_t prop_bits(PropId prop);

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Store store;

  // --- tree ---
  void insert(NodeId id, const SceneNodeSpec& spec, bool animated, float delay);
  void remove(std::uint32_t slot);
  void remove_id(NodeId id);
  void rebuild_order();
  // Inline, as is `presence_state`: a commit and the paint ask them of every node.
  std::optional<std::uint32_t> slot_of(NodeId id) const {
    const auto it = id_map_.find(id);
    if (it == id_map_.end()) return std::nullopt;
    return it->second;
  }
  // slot_of for a caller that asks of its ids about in the order their nodes came into
  // the scene: the slot `guess` when it holds the id, else the table's answer. The guess
  // is tested on the dense per-slot ids and states, not on the node records.
  std::optional<std::uint32_t> slot_near(NodeId id, std::uint32_t guess) const {
    if (guess < slot_states_.size() && slot_states_[guess] != kFreeSlot && slot_ids_[guess] == id) return guess;
    return slot_of(id);
  }
  const SceneNode& node(std::uint32_t slot) const { return nodes_[checked(slot)]; }
  std::size_t node_count() const { return id_map_.size(); }
  // The size of the node table, free slots included: it never shrinks.
  std::size_t slot_count() const { return nodes_.size(); }
  // The presence state of the node in a live slot, as its record holds it, read from a
  // dense byte per slot: a commit asks it of every node it carries.
  std::int32_t state_at(std::uint32_t slot) const { return slot_states_[checked(slot)]; }
  // Whether the node in the slot is marked for the next resolve.
  bool dirty(std::uint32_t slot) const { return dirty_[checked(slot)] != 0; }
  // The nodes playing their exit (presence state Leaving), kept as their states change:
  // a scene with none answers every "is it leaving" at once.
  std::size_t leaving_count() const { return leaving_; }
  void set_presence_spec(NodeId id, const PresenceSpec& spec);
  void set_trailing(NodeId id, bool trailing);
  // (-1, 0) for an id without a scene node.
  std::pair<std::int32_t, std::uint32_t> presence_state(NodeId id) const {
    const auto s = slot_of(id);
    if (!s) return {-1, 0};
    return {nodes_[*s].state, nodes_[*s].exit_epoch};
  }
  std::optional<ResolvedNode> resolved(NodeId id) const;
  std::optional<std::span<const float>> prop_lanes(std::uint32_t slot, PropId prop) const;
  bool slot_live(const std::optional<PropSlot>& s) const;
  bool goal_guard = false;
  std::span<const std::uint32_t> resolve_order() const { return order_; }
  std::span<const std::uint32_t> travelling() const { return travelling_; }

  // --- presence ---
  void finish_enter(std::uint32_t slot);
  void skip_unseen_enter(NodeId id);
  void reenter(std::uint32_t slot);
  void restart_enter(NodeId id);
  // An entry that is running starts over from its beginning.
  void rewind_enter(NodeId id);
  // A node that is not leaving takes the exit of `look` for its coming exit.
  void set_exit_look(NodeId id, const PresenceSpec& look);
  void ensure_entered(NodeId id);
  void begin_exit(NodeId id);

  // --- placement and travel ---
  void place(NodeId id, Rect rect);
  void place_with(NodeId id, Rect rect, const TravelSpec& spec, std::array<float, 4> shift);
  void start_travel(std::uint32_t slot, Edges from, const TravelSpec& spec);
  void stop_travel(std::uint32_t slot);
  void settle_travel(NodeId id);
  // Where the node's frame heads: its frame track's goal, or the layout its let-go track
  // rested at; none for a node whose frame never had a track.
  std::optional<Rect> frame_goal(NodeId id) const;
  // Whether the node's frame track rested at its layout and was let go.
  bool frame_let_go(NodeId id) const {
    const auto s = slot_of(id);
    return s && nodes_[*s].frame_let_go != 0;
  }
  Edges travel_rect(std::uint32_t slot, const TravelRecord& record, std::array<float, 2> ancestor) const;
  Edges frame_rect(std::uint32_t slot) const;
  Edges world_rect(std::uint32_t slot) const;
  Origin visual_origin(std::uint32_t slot) const;
  std::optional<std::array<float, 4>> visual_offset(NodeId id) const;
  void propagate_trailing(std::uint32_t slot, float dw);
  void travel_from(NodeId id, Rect rect, const TravelSpec& spec);
  void travel_to(NodeId source, NodeId target, const TravelSpec& spec, float dx, float dy);

  // --- typed reads (linear colours) ---
  std::optional<float> scalar(NodeId id, PropId prop) const;
  std::optional<std::array<float, 2>> value2(NodeId id, PropId prop) const;
  std::optional<Rect> rect(NodeId id, PropId prop) const;
  std::optional<Color> color(NodeId id, PropId prop) const;
  // The node's lanes for a property without a track; none where it has none.
  std::optional<std::array<float, 4>> builtin_lanes(const SceneNode& n, PropId prop) const;

  // --- typed writes ---
  // Each reports whether the store changed.
  bool set1(NodeId id, PropId prop, ValueKind kind, float v);
  bool set2(NodeId id, PropId prop, ValueKind kind, std::array<float, 2> v);
  bool set4(NodeId id, PropId prop, ValueKind kind, std::array<float, 4> v);
  bool set_rect(NodeId id, PropId prop, ValueKind kind, Rect r);
  bool set_color(NodeId id, PropId prop, ValueKind kind, Color c);
  bool animate1(NodeId id, PropId prop, ValueKind kind, const Transition& tr, float v);
  bool animate2(NodeId id, PropId prop, ValueKind kind, const Transition& tr, std::array<float, 2> v);
  bool animate_color(NodeId id, PropId prop, ValueKind kind, Color c, const Transition& tr);
  bool spring1(NodeId id, PropId prop, ValueKind kind, float v, float duration, float bounce);
  bool spring2(NodeId id, PropId prop, ValueKind kind, std::array<float, 2> v, float duration, float bounce);
  bool spring4(NodeId id, PropId prop, ValueKind kind, std::array<float, 4> v, float duration, float bounce);
  bool spring_rect(NodeId id, PropId prop, ValueKind kind, Rect r, float duration, float bounce);
  bool spring_color(NodeId id, PropId prop, ValueKind kind, Color c, float duration, float bounce);

  // --- changes the commit asks for, each recorded with what it invalidates ---
  // Jumps: goal = value = the new value, velocity 0, running motion dropped.
  // Nothing changes when the track or the built-in value already rests
  // exactly there; with `goal_guard` on, a 1-, 2- or 4-lane track already
  // heading within 0.001 of it runs on.
  void retarget1(NodeId id, PropId prop, Invalidation inv, float v);
  void retarget2(NodeId id, PropId prop, Invalidation inv, std::array<float, 2> v);
  void retarget_color(NodeId id, PropId prop, Invalidation inv, Color c);
  void retarget_radius(NodeId id, PropId prop, Invalidation inv, std::array<float, 4> v);
  void retarget_shadow(NodeId id, PropId prop, Invalidation inv, std::array<float, 4> v);
  // Springs from the current value and velocity; (1e-6 s, 0) jumps.
  void spring1(NodeId id, PropId prop, Invalidation inv, float v, float duration, float bounce);
  void spring_radius(NodeId id, PropId prop, Invalidation inv, std::array<float, 4> v, float duration, float bounce);
  void spring_shadow(NodeId id, PropId prop, Invalidation inv, std::array<float, 4> v, float duration, float bounce);
  // Motions under a spec (spring, tween, decay or jump) from the current value.
  void animate1(NodeId id, PropId prop, Invalidation inv, const MotionSpec& spec, float v);
  void animate2(NodeId id, PropId prop, Invalidation inv, const MotionSpec& spec, std::array<float, 2> v);
  // A colour springs in OKLab from the colour it shows now.
  void animate4(NodeId id, PropId prop, Invalidation inv, Color c, float duration, float bounce);
  bool track_of(NodeId id, PropId prop) const {
    return store.find(id, prop).has_value() || (prop == prop::Frame && frame_let_go(id));
  }
  // The track of (node, property) unlinked and its lanes freed; nothing without one.
  void release(NodeId id, PropId prop);
  // Changes in the order they were made; each commit clears them before its own.
  std::span<const Invalidated> invalidations() const { return invalidated_; }
  void clear_invalidations() { invalidated_.clear(); }

  // --- frame ---
  FrameOutput frame();
  void resolve();
  void resolve_now();
  std::optional<Rect> destination_rect(NodeId id) const;
  std::optional<Rect> base_rect(NodeId id) const;
  std::pair<std::uint64_t, float> position_error() const;
  bool frame_settled(NodeId id, Rect r) const;
  const NodeGoal& goal_of(std::uint32_t slot) const { return goals_[checked(slot)]; }

  // --- trace ---
  // The trace belongs to the run that writes its file; the scene records into
  // it while that run keeps it.
  void attach_trace(std::weak_ptr<trace::Trace> trace);
  bool traced() const { return !trace_.expired(); }
  // The trace recording this scene's frames, while its writer holds it.
  std::shared_ptr<trace::Trace> trace() const { return trace_.lock(); }
  std::span<const TraceEvent> trace_events() const { return trace_events_; }

 private:
  SceneNode& mut(std::uint32_t slot) { return nodes_[checked(slot)]; }
  // Every change of a live node's presence state goes through here, so that the count
  // of leaving nodes stays true.
  void set_state(SceneNode& n, std::int32_t state) {
    // A step may still write the record of a slot its node has left (a reduced-motion
    // travel whose exit removed the target): a free slot is no node, so neither the
    // leaving count nor the dense table hears of it.
    if (n.alive == 0) {
      n.state = state;
      return;
    }
    if (n.state == Leaving) --leaving_;
    if (state == Leaving) ++leaving_;
    n.state = state;
    slot_states_[slot_index(n)] = static_cast<std::int8_t>(state);
  }
  // The slot of a record of the node table.
  std::uint32_t slot_index(const SceneNode& n) const { return static_cast<std::uint32_t>(&n - nodes_.data()); }
  // A slot outside the node table is a broken invariant. Inline: paint asks it of every
  // node; only the failure is out of line.
  std::uint32_t checked(std::uint32_t slot) const {
    if (slot >= nodes_.size()) [[unlikely]]
      out_of_bounds(slot);
    return slot;
  }
  [[noreturn, gnu::cold]] void out_of_bounds(std::uint32_t slot) const;
  // Marks a node for the next resolve; an untouched scene resolves nothing.
  void touch(SceneNode& n) {
    dirty_[slot_index(n)] = 1;
    any_dirty_ = true;
  }
  // Writes the node's rest opacity and whether a track slot decides it instead: called
  // after every write of its looks, its base opacity or its presence or opacity slot.
  static void note_rest_opacity(SceneNode& n);
  void record(std::uint32_t slot, PropId prop, TrackHandle h);
  void push_trace(NodeId id, std::uint32_t bits, float duration);
  bool is_tracked(const SceneNode& n, PropId prop) const;
  bool write_lanes_record(std::uint32_t slot, PropId prop, ValueKind kind, std::span<const float> lanes);
  bool builtin_equal(const SceneNode& n, PropId prop, std::span<const float> lanes, int form) const;
  void seed(std::uint32_t slot, PropId prop, ValueKind kind, std::size_t n, int form);
  bool move(std::uint32_t slot, PropId prop, ValueKind kind, std::span<const float> goal, const Transition& tr);
  // Both report whether a track changed.
  bool jump_write(NodeId id, PropId prop, ValueKind kind, std::span<const float> lanes, int form);
  bool motion_write(NodeId id, PropId prop, ValueKind kind, std::span<const float> lanes, int form,
                    const Transition& tr, float trace_duration);
  void jump_frame(std::uint32_t slot, Rect r);
  std::array<float, 2> ancestor_offset(std::uint32_t slot) const;
  bool ancestor_moving(std::uint32_t slot) const;
  void resolve_node(std::uint32_t slot);
  // A resolved stamp no scene in the process gave before (see SceneNode::resolved_stamp).
  static std::uint64_t fresh_resolved_stamp();
  Rect snap(float x, float y, float w, float h) const;
  void remove_from_travelling(std::uint32_t slot);
  // Resting frame tracks: a frame track that rests exactly at the node's layout is let
  // go at the start of a frame, so that a settled node holds no track; one that is to
  // move again is made again first, as the resting track it stood for.
  void let_go_resting_frames();
  void let_go_if_resting(NodeId id);
  bool rests_at_layout(const SceneNode& n, std::uint32_t track) const;
  void hold_frame(std::uint32_t slot);

  std::vector<SceneNode> nodes_;
  // Dense per slot, beside the records, for the passes that ask them of every node: kept
  // in step by insert and remove (and, for the states, set_state; for the marks, touch
  // and resolve). A free slot's state is kFreeSlot.
  static constexpr std::int8_t kFreeSlot = -1;
  std::vector<NodeId> slot_ids_;
  std::vector<std::int8_t> slot_states_;
  std::vector<std::uint32_t> parents_;
  std::vector<std::uint8_t> dirty_;  // 1: marked for the next resolve
  std::vector<std::uint32_t> free_slots_;
  std::unordered_map<NodeId, std::uint32_t> id_map_;
  std::uint32_t first_root_ = kNoSlot;
  std::uint32_t last_root_ = kNoSlot;
  bool tree_changed_ = false;
  bool any_dirty_ = false;
  std::size_t leaving_ = 0;  // live nodes whose state is Leaving
  std::vector<std::uint32_t> order_;
  std::vector<std::uint32_t> travelling_;
  std::vector<std::uint32_t> finished_exits_;
  std::vector<NodeId> removed_;
  std::uint64_t reported_ = 0;
  std::vector<ResolvedNode> changed_;
  std::vector<ResolvedNode> pending_records_;
  std::vector<NodeGoal> goals_;
  std::vector<TraceEvent> trace_events_;
  std::weak_ptr<trace::Trace> trace_;
  std::vector<Invalidated> invalidated_;
  // Nodes whose frame track was made again since the last frame: looked at again then.
  std::vector<NodeId> frames_held_;
  void invalidate(bool changed, NodeId id, Invalidation inv) {
    if (changed) invalidated_.push_back({id, inv});
  }
};

}  // namespace kelp_motion
