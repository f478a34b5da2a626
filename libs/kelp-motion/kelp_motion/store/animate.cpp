// Starting motions, retargeting lanes and the per-frame step.
#include <cmath>
#include <limits>

#include "base/fatal.h"
#include "kelp_motion/store/store.h"

namespace kelp_motion {
namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
// Additive retargets stack at most this many segments beside a lane's own one.
constexpr std::size_t kMaxStacked = 7;
}  // namespace

// Gives one lane a new motion from time t. The lane's value is its goal plus the offsets of its
// own segment and of the stacked ones, so changing the goal must be balanced by an offset to keep
// the value continuous.
void Store::retarget(std::uint32_t lane, const MotionSpec& spec, std::uint8_t blend, bool has_velocity, double t,
                     float goal, float velocity, float tol, float speed_tol) {
  // Sampled before the goal, segment or stack changes, as each of them alters the result.
  const LaneState sampled = sample_at(lane, t);
  lane_spec_[lane] = spec;
  if (spec.kind == MotionSpec::Decay) {
    const float v = has_velocity ? velocity : sampled.velocity;
    drop_stack(lane);
    // The same floor as in spring::decay, so goal and offset cancel at t: value 10, velocity 100
    // and rate 4 give goal 35 and offset -25.
    const float k = spec.a > 0.001f ? spec.a : 0.001f;
    goal_[lane] = sampled.value + v / k;
    segment_[lane] = Segment::from_spec(spec, t, 0.0f, v, tol, speed_tol);
    return;
  }
  if (spec.kind == MotionSpec::Jump) {
    drop_stack(lane);
    segment_[lane] = Segment::rest();
    goal_[lane] = goal;
    return;
  }
  if (blend == Transition::Add) {
    // The new segment carries the goal change. With goal 100, value 70 and new goal 40, the old
    // offset -30 and the new 60 still add up to 70.
    const float d = goal_[lane] - goal;
    goal_[lane] = goal;
    // Only the difference is added, so that the summed velocity equals the requested one.
    const float v = has_velocity ? velocity - sampled.velocity : 0.0f;
    const Segment n = Segment::from_spec(spec, t, d, v, tol, speed_tol);
    if (n.is_rest()) return;
    // The lane's own segment has nothing left to add, so the new one takes its place without using
    // a stack entry.
    if (segment_[lane].is_rest() || t >= segment_[lane].end) {
      segment_[lane] = n;
      return;
    }
    if (stacked_count(lane) < kMaxStacked) {
      std::int32_t id;
      if (stacked_free_ >= 0) {
        id = stacked_free_;
        stacked_free_ = stacked_[id].next;
      } else {
        id = static_cast<std::int32_t>(stacked_.size());
        stacked_.emplace_back();
      }
      stacked_[id] = Stacked{n, stack_head_[lane]};
      stack_head_[lane] = id;
      return;
    }
    // Too many stacked motions: collapse into one from the lane's total state.
    const LaneState now = sample_at(lane, t);  // against the new goal
    // The new segment is not stored yet, so its offset and velocity are added by hand to the
    // sampled state.
    const SegmentSample extra = n.sample(t);
    const float total = now.value + extra.offset;
    const float total_v = now.velocity + extra.velocity;
    drop_stack(lane);
    segment_[lane] = Segment::from_spec(lane_spec_[lane], t, total - goal_[lane], total_v, 0.0001f, 0.001f);
    return;
  }
  // Replacing folds the stack into one segment that starts at the sampled value and, unless a
  // velocity is given, keeps the sampled one.
  drop_stack(lane);
  goal_[lane] = goal;
  const float v = has_velocity ? velocity : sampled.velocity;
  segment_[lane] = Segment::from_spec(spec, t, sampled.value - goal, v, tol, speed_tol);
}

void Store::queue_pending(std::uint32_t lane, const Pending& p) {
  std::int32_t id;
  if (pending_free_ >= 0) {
    id = pending_free_;
    pending_free_ = pending_[id].next;
  } else {
    id = static_cast<std::int32_t>(pending_.size());
    pending_.emplace_back();
  }
  pending_[id] = p;
  // The link may point into pending_, so it is taken after emplace_back, which can move the
  // entries. Equal start times keep their order of arrival.
  std::int32_t* link = &pending_head_[lane];
  while (*link >= 0 && pending_[*link].start <= p.start) link = &pending_[*link].next;
  pending_[id].next = *link;
  *link = id;
}

void Store::apply_due(std::uint32_t track, double t) {
  TrackSlot& s = slot(track);
  const float tol = tolerance(s.rec.kind, scale_);
  for (std::uint32_t i = 0; i < s.count; ++i) {
    const std::uint32_t lane = s.first + i;
    while (pending_head_[lane] >= 0 && pending_[pending_head_[lane]].start <= t) {
      const std::int32_t id = pending_head_[lane];
      // Copied because the entry goes back on the free list, which overwrites next, before the
      // motion is applied.
      const Pending p = pending_[id];
      pending_head_[lane] = p.next;
      pending_[id].next = pending_free_;
      pending_free_ = id;
      // The motion begins at its scheduled time, not at t: one due at 1.00 and applied at 1.01 is
      // already 10 ms along. A NaN velocity means none was given.
      retarget(lane, p.spec, p.blend, !std::isnan(p.velocity), p.start, p.target, p.velocity, tol, tol * 10.0f);
    }
  }
  // Moves next_due past the entries just applied.
  refresh_window(track);
}

// Recomputes the latest segment end and the earliest waiting start over all lanes. With no motion
// busy_until is minus infinity, with nothing waiting next_due is infinity. The head of each
// pending list is enough, as the lists are sorted by start.
void Store::refresh_window(std::uint32_t track) {
  TrackSlot& s = slot(track);
  double busy = -kInf;
  double due = kInf;
  for (std::uint32_t i = 0; i < s.count; ++i) {
    const std::uint32_t lane = s.first + i;
    const Segment& own = segment_[lane];
    if (!own.is_rest() && own.end > busy) busy = own.end;
    for (std::int32_t k = stack_head_[lane]; k >= 0; k = stacked_[k].next) {
      if (stacked_[k].seg.end > busy) busy = stacked_[k].seg.end;
    }
    if (pending_head_[lane] >= 0 && pending_[pending_head_[lane]].start < due) due = pending_[pending_head_[lane]].start;
  }
  s.busy_until = busy;
  s.next_due = due;
}

void Store::on_animated(std::uint32_t track, std::uint64_t token, double expected_end) {
  TrackSlot& s = slot(track);
  // The replaced motion's token is reported with 0 before it is overwritten; a settled motion
  // reports 1. Token 0 means nobody is waiting.
  if (s.rec.token != 0) emit_done(s, s.rec.token, 0);
  s.rec.token = token;
  s.rec.expected_end = expected_end;
  s.rec.serial += 1;
  s.idle_reported = 0;
  refresh_window(track);
  add_running(track);
  node_changed(s.rec.node);
}

// Starts motions on the first targets.size() lanes and leaves the rest alone. Returns whether a
// lane started. With reduced motion the caller's transition itself is rewritten.
bool Store::animate(std::uint32_t track, std::span<const float> targets, Transition& tr,
                    std::optional<std::span<const float>> velocities) {
  TrackSlot& s = slot(track);
  if (targets.size() > s.count) base::fatal("index out of bounds: more targets than lanes");
  if (velocities && velocities->size() < targets.size()) base::fatal("index out of bounds: velocities");
  const double t0 = track_time(s);
  // Waiting motions that are already due go first, so the new one starts from the state they lead
  // to.
  if (t0 >= s.next_due) apply_due(track, t0);
  if (reduced_ != 0 && tr.spec.kind != MotionSpec::Decay && tr.spec.kind != MotionSpec::Jump) {
    switch (s.rec.kind) {
      case ValueKind::Point:
      case ValueKind::Ratio:
      case ValueKind::Turn:
      case ValueKind::Blur:
      case ValueKind::Length:
        tr.spec = MotionSpec::jump();
        break;
      case ValueKind::Fraction:
      case ValueKind::Color:
      case ValueKind::Presence:
        tr.spec = MotionSpec::tween(0.18f, Easing::ease_in_out());
        break;
      default:
        break;
    }
  }
  const float tol = tolerance(s.rec.kind, scale_);
  const float speed_tol = 10.0f * tol;
  std::uint8_t blend = tr.blend;
  if (blend == Transition::Auto) blend = tr.spec.kind == MotionSpec::Tween ? Transition::Add : Transition::Replace;
  const double start = t0 + static_cast<double>(tr.delay);
  bool started = false;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const std::uint32_t lane = s.first + static_cast<std::uint32_t>(i);
    std::optional<float> v;
    // Velocities passed per lane win over the transition's own mode.
    if (velocities) {
      v = (*velocities)[i];
    } else if (tr.velocity_mode == Transition::Explicit) {
      v = tr.velocity;
    } else if (tr.velocity_mode == Transition::FromRest) {
      // A lane whose goal is unchanged is skipped only when no velocity was given; a velocity
      // restarts it even toward the same goal.
      v = 0.0f;
    } else if (tr.spec.kind != MotionSpec::Decay && targets[i] == effective_goal(lane)) {
      continue;
    }
    // The new call supersedes what still waits on this lane, otherwise an older delayed motion
    // would take over later.
    drop_pending(lane);
    if (tr.delay > 0.0f) {
      queue_pending(lane, Pending{tr.spec, start, targets[i], v ? *v : std::nanf(""), -1, blend});
    } else if (probe_ && s.rec.kind == ValueKind::Point && tr.spec.kind == MotionSpec::Spring && !v &&
               segment_[lane].end > t0) {
      // Records the largest change in velocity across a retarget at the same instant; a seamless
      // one gives about 0.
      const LaneState before = sample_at(lane, t0);
      retarget(lane, tr.spec, blend, false, t0, targets[i], 0.0f, tol, speed_tol);
      const LaneState after = sample_at(lane, t0);
      probe_->count += 1;
      const float jump = std::fabs(after.velocity - before.velocity);
      if (jump > probe_->largest_jump) probe_->largest_jump = jump;
    } else {
      retarget(lane, tr.spec, blend, v.has_value(), t0, targets[i], v.value_or(0.0f), tol, speed_tol);
    }
    started = true;
  }
  if (started) {
    on_animated(track, tr.token, start + static_cast<double>(tr.spec.duration()));
  } else if (tr.token != 0) {
    // Nothing new started, so the token joins the running motion, whose earlier token is reported
    // with 0. On a track that is not running it is reported with 1 at once.
    if (s.running_pos >= 0) {
      if (s.rec.token != 0) emit_done(s, s.rec.token, 0);
      s.rec.token = tr.token;
    } else {
      emit_done(s, tr.token, 1);
    }
  }
  return started;
}

// The transition is taken by value, since animate may rewrite its spec. Without an existing track
// there is no value to move from, so the goal is set directly.
TrackHandle Store::animate1_or_create(NodeId node, PropId prop, ValueKind kind, Transition transition, float goal) {
  if (auto id = find(node, prop)) {
    check_lanes(node, prop, tracks_[*id].count, 1);
    const float target[1] = {goal};
    const bool started = animate(*id, target, transition);
    return {*id, tracks_[*id].rec.version, started};
  }
  return jump1(node, prop, kind, goal);
}

void Store::step() {
  // The first visible_ events were published by the previous step. Those appended since then stay:
  // with visible_ 3 and 5 events, 2 remain for this frame.
  events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(visible_));
  changes_.clear();
  for (const auto& [track, version] : pending_changes_) {
    tracks_[track].change_waiting = 0;
    // A track replaced or removed since its change was noted is left out.
    if (is_live(track, version)) changes_.emplace_back(track, version);
  }
  pending_changes_.clear();

  std::size_t pos = 0;
  while (pos < running_.size()) {
    const std::uint32_t k = running_[pos];
    TrackSlot& s = tracks_[k];
    const double w = track_time(s);
    // Idle means a stopped clock or a gap before a waiting motion: busy until 1.5, next due at
    // 2.0, now 1.7.
    const bool idle = clock_rate_of(s.clock) == 0.0f || (s.busy_until <= w && s.next_due > w);
    if (idle) {
      // The first idle frame still runs through, so its values are written and reported; later
      // ones are skipped while the flag stays set.
      if (s.idle_reported != 0) {
        ++pos;
        continue;
      }
      s.idle_reported = 1;
    } else {
      s.idle_reported = 0;
    }
    changes_.emplace_back(k, s.rec.version);
    // Applied before sampling, so this frame already shows the motion; it also refreshes the
    // window tested below.
    if (w >= s.next_due) apply_due(k, w);
    bool stacked = false;
    for (std::uint32_t i = 0; i < s.count; ++i) {
      const std::uint32_t lane = s.first + i;
      const SegmentSample own = segment_[lane].sample(w);
      value_[lane] = goal_[lane] + own.offset;
      velocity_[lane] = own.velocity;
      stacked = stacked || stack_head_[lane] >= 0;
    }
    if (stacked) {
      for (std::uint32_t i = 0; i < s.count; ++i) {
        const std::uint32_t lane = s.first + i;
        std::int32_t* link = &stack_head_[lane];
        while (*link >= 0) {
          // Added after the first pass, which overwrites value and velocity.
          Stacked& st = stacked_[*link];
          const SegmentSample add = st.seg.sample(w);
          value_[lane] += add.offset;
          velocity_[lane] += add.velocity;
          // An ended segment is unlinked and put on the free list. The link itself stays, as it
          // now names the following entry.
          if (w >= st.seg.end) {
            const std::int32_t id = *link;
            *link = st.next;
            stacked_[id].next = stacked_free_;
            stacked_free_ = id;
          } else {
            link = &st.next;
          }
        }
      }
    }
    // A track with a motion still waiting must stay in the running list, or step would not reach
    // it when it is due.
    if (s.busy_until <= w && s.next_due == kInf) {
      for (std::uint32_t i = 0; i < s.count; ++i) {
        const std::uint32_t lane = s.first + i;
        drop_stack(lane);
        segment_[lane] = Segment::rest();
        // Snaps to the exact goal, leaving no remainder from within the thresholds.
        value_[lane] = goal_[lane];
        velocity_[lane] = 0.0f;
      }
      events_.push_back(MotionEvent{MotionEvent::Settled, s.rec.prop, k, s.rec.version, s.rec.node, 0, 0});
      if (s.rec.token != 0) {
        const std::uint64_t token = s.rec.token;
        // Cleared first, so that a later animate does not report the same token again.
        s.rec.token = 0;
        emit_done(s, token, 1);
      }
      remove_running(k);
      continue;  // the last running track moved into this position
    }
    ++pos;
  }
  // Events added from here on are kept for the next step.
  visible_ = events_.size();
}

}  // namespace kelp_motion
