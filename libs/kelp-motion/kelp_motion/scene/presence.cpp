// Presence: how scene nodes enter and leave. Whenever an entry or exit starts
// while another runs, the looks are rebuilt so what is on screen does not jump.
#include <cmath>

#include "base/fatal.h"
#include "kelp_motion/math.h"
#include "kelp_motion/scene/scene.h"

namespace kelp_motion {
namespace {

// Moves nodes between Entering, Present and Leaving by driving one Presence track and rewriting
// the two looks it mixes: look_a shows at 0, look_b at 1. An entry runs to 1 with look_b at rest,
// an exit runs to 0 with look_a set to the exit look. When one cuts into the other, the track
// normally keeps its value and the opposite look is solved to fit what is shown. Each such turn
// raises the node's epoch, by which frame() recognises the exit it may finish. Removal is left to
// frame(), except when an exit begins on a node that can't be seen yet.
enum : std::size_t { kOpacity = 0, kScale = 1, kDx = 2, kDy = 3, kFx = 4, kFy = 5, kBlur = 6, kReveal = 7, kFade = 8 };

}  // namespace

// Keeps a look within bounds: a scale of 0.3 becomes 0.9, or 0.5 for a wide look, and 1.1 is the
// upper limit. begin_exit() passes transparent, so an exit ends at opacity 0 whatever its spec
// says.
Look PresenceSpec::clamped(const Look& look, bool transparent) {
  Look out = look;
  const float lower = look.wide != 0 ? 0.5f : 0.9f;
  if (out.scale < lower) out.scale = lower;
  if (out.scale > 1.1f) out.scale = 1.1f;
  const bool still =
      look.offset[0] == 0.0f && look.offset[1] == 0.0f && look.offset[2] == 0.0f && look.offset[3] == 0.0f;
  // Blur, at most 4, is kept only for a look that stays in place. Any offset sets it to 0.
  if (still) {
    if (out.blur < 0.0f) out.blur = 0.0f;
    if (out.blur > 4.0f) out.blur = 4.0f;
  } else {
    out.blur = 0.0f;
  }
  out.opacity = math::clamp01(out.opacity);
  out.fade = math::clamp01(out.fade);
  if (transparent) out.opacity = 0.0f;
  return out;
}

// The order must match the indices above and the numbers resolve_node() passes to its mix. Reveal
// becomes a plain 1 or 0, so the edge, feather and anchor have to be copied to the node
// separately.
LookMix look_mix(const Look& l) {
  return {l.opacity, l.scale, l.offset[0], l.offset[1], l.offset[2], l.offset[3], l.blur, l.reveal_edge ? 1.0f : 0.0f,
          l.fade};
}

// insert() skips the entry of a node whose clamped enter look shows no difference from rest.
// Negated equalities make a NaN count as a difference.
bool look_visible(const Look& l) {
  return !(l.opacity == 1.0f) || !(l.scale == 1.0f) || !(l.offset[0] == 0.0f) || !(l.offset[1] == 0.0f) ||
         !(l.offset[2] == 0.0f) || !(l.offset[3] == 0.0f) || !(l.blur == 0.0f) || !(l.fade == 1.0f) ||
         l.reveal_edge.has_value();
}

// Ends an entry, or calls off an exit, at once: the jump to 1 leaves only the rest look showing.
// The enter look is still put in look_a, where it has no weight at presence 1.
void Scene::finish_enter(std::uint32_t slot) {
  SceneNode& n = mut(slot);
  n.epoch += 1;
  set_state(n, Present);
  const Look enter = PresenceSpec::clamped(n.presence.enter, false);
  n.look_a = look_mix(enter);
  n.look_b = kRestLook;
  note_rest_opacity(n);
  n.reveal_feather = enter.reveal_feather;
  n.reveal_edge = enter.reveal_edge;
  n.anchor = enter.anchor;
  touch(n);
  record(slot, prop::Presence, store.jump1(n.id, prop::Presence, ValueKind::Presence, 1.0f));
}

void Scene::skip_unseen_enter(NodeId id) {
  auto s = slot_of(id);
  if (!s) return;
  const SceneNode& n = nodes_[*s];
  if (n.state != Entering || !n.props[prop::Presence]) return;
  auto v = store.values(n.props[prop::Presence]->track, n.props[prop::Presence]->version);
  // Below 0.001 the entry has hardly begun, so it can be cut short unnoticed. One that is further
  // along keeps running.
  if (v && (*v)[0] < 0.001f) finish_enter(*s);
}

void Scene::reenter(std::uint32_t slot) {
  SceneNode& n = mut(slot);
  std::optional<float> p;
  if (n.props[prop::Presence]) {
    if (auto v = store.values(n.props[prop::Presence]->track, n.props[prop::Presence]->version)) p = (*v)[0];
  }
  n.epoch += 1;
  set_state(n, Entering);
  // At presence 0 only look_a shows, so it can be replaced outright. restart_enter() and
  // rewind_enter() jump to 0 first to start from the full enter look.
  if (p && *p <= 0.001f) {
    n.look_a = look_mix(PresenceSpec::clamped(n.presence.enter, false));
  } else {
    // Keep the visible look where it is: A*q + R*p must equal A_old*q + B*p.
    const float pv = p.value_or(1.0f);
    const float q = 1.0f - pv;
    // The floor keeps the division finite when presence is 1 or has no live value, where look_a
    // has no weight anyway.
    const float d = std::fmax(q, 0.001f);
    LookMix a = n.look_a;
    for (std::size_t i = 0; i < 8; ++i) {
      const float rest_p = (i == kOpacity || i == kScale) ? pv : 0.0f;
      if (i <= kDy) {
        // Solves for the look_a that gives the same picture against a rest value of 1. At presence
        // 0.6 with look_a 0 and look_b 0.5, 0.3 is shown, so the new entry is (0.3 - 0.6) / 0.4 =
        // -0.75, and -0.75 * 0.4 + 0.6 is 0.3 again. Entries outside the range of a clamped look
        // are therefore normal here.
        a[i] = (n.look_a[i] * q + n.look_b[i] * pv - rest_p) / d;
      } else {
        a[i] = (n.look_a[i] * q + n.look_b[i] * pv) / d;
      }
    }
    n.look_a = a;
  }
  n.look_b = kRestLook;
  note_rest_opacity(n);
  touch(n);
  Transition tr = Transition::of(MotionSpec::spring_or_jump(n.presence.enter_duration, n.presence.enter_bounce));
  const NodeId id = n.id;
  const float dur = n.presence.enter_duration;
  record(slot, prop::Presence, store.animate1_or_create(id, prop::Presence, ValueKind::Presence, tr, 1.0f));
  push_trace(id, 20, dur);
}

void Scene::restart_enter(NodeId id) {
  auto s = slot_of(id);
  if (!s || nodes_[*s].state != Present) return;
  record(*s, prop::Presence, store.jump1(id, prop::Presence, ValueKind::Presence, 0.0f));
  reenter(*s);
}

// The counterpart of restart_enter() for a node still on its way in. Present and Leaving nodes are
// left alone.
void Scene::rewind_enter(NodeId id) {
  const auto s = slot_of(id);
  if (!s || nodes_[*s].state != Entering) return;
  record(*s, prop::Presence, store.jump1(id, prop::Presence, ValueKind::Presence, 0.0f));
  reenter(*s);
}

// Takes over only the exit half of the spec. A node already Leaving is refused, since begin_exit()
// has by then worked its exit look into the mix.
void Scene::set_exit_look(NodeId id, const PresenceSpec& look) {
  const auto s = slot_of(id);
  if (!s || nodes_[*s].state == Leaving) return;
  PresenceSpec& own = mut(*s).presence;
  own.exit = look.exit;
  own.exit_duration = look.exit_duration;
  own.exit_bounce = look.exit_bounce;
}

void Scene::ensure_entered(NodeId id) {
  auto s = slot_of(id);
  if (s && nodes_[*s].state == Entering) finish_enter(*s);
}

void Scene::begin_exit(NodeId id) {
  auto s = slot_of(id);
  if (!s) return;
  const std::uint32_t slot = *s;
  SceneNode& n = mut(slot);
  if (n.state == Leaving) return;
  float p = 1.0f;
  if (n.props[prop::Presence]) {
    if (auto v = store.values(n.props[prop::Presence]->track, n.props[prop::Presence]->version)) p = (*v)[0];
  }
  bool restart = false;
  // Solving for look_b divides by presence, which fails near 0. If the node is also all but
  // transparent it is removed at once and never becomes Leaving.
  if (p < 0.001f) {
    const float visible = n.look_b[kOpacity] * p + (1.0f - p) * n.look_a[kOpacity];
    if (visible < 0.001953125f) {
      remove(slot);
      return;
    }
    restart = true;
  }
  const Look exit = PresenceSpec::clamped(n.presence.exit, true);
  const LookMix exit_mix = look_mix(exit);
  n.epoch += 1;
  set_state(n, Leaving);
  n.exit_epoch = n.epoch;
  const float q = 1.0f - p;
  if (restart) {
    // An entry that starts out visible, say at opacity 1 and shifted by 40, is frozen here: the
    // picture on screen becomes look_b, and the track later jumps to 1 to run the exit from there.
    // This must come before look_a is overwritten.
    for (std::size_t i = 0; i < 9; ++i) n.look_b[i] = n.look_b[i] * p + n.look_a[i] * q;
    n.look_a = exit_mix;
  } else if (p >= 0.999f) {
    n.look_a = exit_mix;
    n.look_b = kRestLook;
  } else {
    const LookMix old_a = n.look_a;
    n.look_a = exit_mix;
    const float d = std::fmax(p, 0.001f);
    for (std::size_t i = 0; i < 8; ++i) {
      // Solves for the look_b that keeps the picture against the new exit look. At presence 0.5
      // with an old shift of -10 against 0, -5 is shown; for an exit shift of 20 this gives (-5 -
      // 20) / 0.5 + 20 = -30, and -30 * 0.5 + 20 * 0.5 is -5.
      n.look_b[i] = (n.look_b[i] * p + old_a[i] * q - exit_mix[i]) / d + exit_mix[i];
    }
  }
  note_rest_opacity(n);
  if (exit.scale != 1.0f) n.anchor = exit.anchor;
  // Without a reveal of its own the exit keeps the node's edge, so a reveal left over from the
  // entry still has an edge to run along.
  if (exit.reveal_edge) {
    n.reveal_feather = exit.reveal_feather;
    n.reveal_edge = exit.reveal_edge;
  }
  touch(n);
  const NodeId nid = n.id;
  // The exit falls from 1, so a node without a presence track needs that value set first, as does
  // the frozen picture above.
  if (restart || (!n.props[prop::Presence] && !store.find(nid, prop::Presence))) {
    record(slot, prop::Presence, store.jump1(nid, prop::Presence, ValueKind::Presence, 1.0f));
  }
  const PresenceSpec& ps = nodes_[slot].presence;
  Transition tr = Transition::of(MotionSpec::spring_or_jump(ps.exit_duration, ps.exit_bounce));
  const float dur = ps.exit_duration;
  record(slot, prop::Presence, store.animate1_or_create(nid, prop::Presence, ValueKind::Presence, tr, 0.0f));
  push_trace(nid, 20, dur);
}

void Scene::insert(NodeId id, const SceneNodeSpec& spec, bool animated, float delay) {
  // An id already in the scene keeps its node: only the presence spec and the rect are taken from
  // the new spec, and a Leaving node is turned back.
  if (auto existing = slot_of(id)) {
    const std::uint32_t slot = *existing;
    nodes_[slot].presence = spec.presence;
    if (nodes_[slot].state == Leaving) {
      if (!animated) {
        finish_enter(slot);
        place_with(id, spec.rect, TravelSpec::instant(), {0, 0, 0, 0});
        return;
      }
      reenter(slot);
    }
    if (spec.rect == nodes_[slot].layout) return;
    if (nodes_[slot].travel.active != 0) return;
    TravelSpec ts;
    ts.x = Transition::of(MotionSpec::spring(0.4f, 0.0f));
    ts.y = ts.x;
    place_with(id, spec.rect, ts, {0, 0, 0, 0});
    return;
  }

  std::uint32_t parent = kNoSlot;
  if (spec.parent) {
    auto p = slot_of(*spec.parent);
    if (!p) {
      base::fatal("insert " + debug_node(id) + ": parent " + debug_node(*spec.parent) + " isn't in the scene");
    }
    parent = *p;
  }
  const Look enter = PresenceSpec::clamped(spec.presence.enter, false);
  const bool visible = look_visible(enter);
  bool animates;
  if (parent == kNoSlot || nodes_[parent].state == Present) {
    animates = animated && visible;
  } else if (nodes_[parent].state == Leaving) {
    animates = false;
  } else if (!animated) {
    animates = false;
  } else {
    const auto& ps = nodes_[parent].props[prop::Presence];
    auto v = slot_live(ps) ? store.values(ps->track, ps->version) : std::nullopt;
    // Under a parent that is itself entering, a child gets its own entry only from the halfway
    // point on. At a parent presence of 0.3 it simply comes in with the parent; at 0.7 it
    // animates.
    animates = !(v && (*v)[0] < 0.5f) && visible;
  }

  std::uint32_t slot;
  if (!free_slots_.empty()) {
    slot = free_slots_.back();
    free_slots_.pop_back();
    goals_[slot] = NodeGoal{};  // nothing of the slot's previous node may show through
  } else {
    // These arrays share the slot index, so they must grow together.
    slot = static_cast<std::uint32_t>(nodes_.size());
    nodes_.emplace_back();
    goals_.emplace_back();
    slot_ids_.emplace_back();
    slot_states_.emplace_back(kFreeSlot);
    parents_.emplace_back();
    dirty_.emplace_back();
  }
  SceneNode& n = nodes_[slot];
  n = SceneNode{};
  n.alive = 1;  // before the state, which the dense table takes only from a live record
  dirty_[slot] = 0;
  set_state(n, animates ? Entering : Present);
  n.reveal_feather = enter.reveal_feather;
  n.reveal_edge = enter.reveal_edge;
  n.anchor = enter.anchor;
  n.id = id;
  n.layout = spec.rect;
  n.base_radius = spec.radius;
  n.base_fill = spec.fill;
  n.presence = spec.presence;
  n.base_opacity = spec.opacity;
  n.parent = parent;
  n.look_a = look_mix(enter);
  n.look_b = kRestLook;
  note_rest_opacity(n);
  slot_ids_[slot] = id;
  // A copy of n.parent for the dense scan in resolve(); the two must agree.
  parents_[slot] = parent;
  touch(n);
  if (parent != kNoSlot) {
    n.prev = nodes_[parent].last_child;
    if (n.prev != kNoSlot) {
      nodes_[n.prev].next = slot;
    } else {
      nodes_[parent].first_child = slot;
    }
    nodes_[parent].last_child = slot;
  } else {
    n.prev = last_root_;
    if (n.prev != kNoSlot) {
      nodes_[n.prev].next = slot;
    } else {
      first_root_ = slot;
    }
    last_root_ = slot;
  }
  id_map_[id] = slot;
  tree_changed_ = true;

  if (animates) {
    // The jump makes the entry start at 0 even if the store still has a presence track under this
    // id.
    record(slot, prop::Presence, store.jump1(id, prop::Presence, ValueKind::Presence, 0.0f));
    Transition tr =
        Transition::of(MotionSpec::spring_or_jump(spec.presence.enter_duration, spec.presence.enter_bounce));
    // A negative, infinite or NaN delay becomes 0.
    tr.delay = std::isfinite(delay) && delay > 0.0f ? delay : 0.0f;
    record(slot, prop::Presence, store.animate1_or_create(id, prop::Presence, ValueKind::Presence, tr, 1.0f));
    push_trace(id, 20, spec.presence.enter_duration);
  } else if (store.find(id, prop::Presence)) {
    // No track reads as presence 1, so none is made here. One left in the store for this id is set
    // to 1, or its old value would show.
    record(slot, prop::Presence, store.jump1(id, prop::Presence, ValueKind::Presence, 1.0f));
  }
}

}  // namespace kelp_motion
