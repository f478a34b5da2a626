// The scene's frame pass: step the store, turn settled motions into presence
// changes, end travels, resolve dirty nodes and remove finished exits.
#include <algorithm>
#include <cmath>

#include "base/fatal.h"
#include "kelp_motion/math.h"
#include "kelp_motion/scene/scene.h"
#include "kelp_motion/trace.h"

namespace kelp_motion {

// Turns the store's animated values into one record per node. frame() gathers what changed since
// the last step and marks those nodes, resolve() walks them parents first, and resolve_node()
// combines layout, property lanes and presence look into a record and a goal. The dirty marks tie
// the steps together: a marked node passes its change down the tree, so a child relies on its
// parent having been resolved earlier in the same pass. Records gather in changed_, which frame()
// hands out with the removed ids. The rect queries at the end read what the last pass left behind,
// so they are only as fresh as that pass.
Rect Scene::snap(float x, float y, float w, float h) const {
  // The grid is 1/64 of a scaled pixel: at scale 2, s is 128 and 10.003 becomes round(1280.384) /
  // 128 = 10.
  const float s = 64.0f * store.scale();
  auto g = [s](float p) { return std::round(p * s) / s; };
  const float sx = g(x), sy = g(y);
  // Edges are rounded and the size is their difference, so rects that share an edge still share it
  // after snapping. Rounding w by itself could open a gap.
  return {sx, sy, g(x + w) - sx, g(y + h) - sy};
}

bool Scene::ancestor_moving(std::uint32_t slot) const {
  // Rotation, radius, fill and mask are left out, so an ancestor that animates only those doesn't
  // hold a travel open.
  static constexpr PropId watched[] = {prop::Frame, prop::Travel,  prop::Offset, prop::Presence,
                                       prop::Scale, prop::Opacity, prop::Blur};
  for (std::uint32_t p = nodes_[slot].parent; p != kNoSlot; p = nodes_[p].parent) {
    for (PropId prop : watched) {
      const auto& s = nodes_[p].props[prop];
      if (slot_live(s) && store.track_running(s->track)) return true;
    }
  }
  return false;
}

FrameOutput Scene::frame() {
  let_go_resting_frames();
  store.step();
  if (reported_ > removed_.size()) base::fatal("removed ids were reported beyond the list");
  // Only the ids the last frame gave out are dropped. Those appended since then stay and go out
  // with this frame.
  removed_.erase(removed_.begin(), removed_.begin() + static_cast<std::ptrdiff_t>(reported_));
  reported_ = 0;

  finished_exits_.clear();
  for (const MotionEvent& e : store.events()) {
    if (e.kind != MotionEvent::Settled || e.prop != prop::Presence) continue;
    auto s = slot_of(e.node);
    if (!s) continue;
    SceneNode& n = nodes_[*s];
    // begin_exit() stores the epoch it raised in exit_epoch, so a match tells that the settled
    // motion belongs to the exit still under way.
    if (n.state == Entering) {
      set_state(n, Present);
    } else if (n.state == Leaving && n.exit_epoch == n.epoch) {
      finished_exits_.push_back(*s);
    }
  }
  for (const auto& [track, version] : store.changes()) {
    // A track replaced since it was listed fails this test, so a dead handle never lands in props.
    if (!store.is_live(track, version)) continue;
    const TrackRecord& rec = store.record(track);
    auto s = slot_of(rec.node);
    if (!s) continue;
    SceneNode& n = nodes_[*s];
    if (rec.prop == prop::Presence && n.state == Leaving && n.exit_epoch == n.epoch &&
        std::find(finished_exits_.begin(), finished_exits_.end(), *s) == finished_exits_.end()) {
      const float v = (*store.values(track, version))[0];
      // An exit also ends once its look opacity falls below about 1/255, without waiting for the
      // spring to settle: from look_b 1 to look_a 0, a presence of 0.003 is enough. The find above
      // keeps a slot that settled in this step from being listed twice.
      if ((n.look_b[0] - n.look_a[0]) * v + n.look_a[0] < 0.003921569f) finished_exits_.push_back(*s);
    }
    touch(n);
    if (rec.prop < 12) n.props[rec.prop] = PropSlot{track, version};
    if (rec.prop == prop::Presence || rec.prop == prop::Opacity) note_rest_opacity(n);
  }

  for (std::size_t i = 0; i < travelling_.size();) {
    const std::uint32_t slot = travelling_[i];
    const auto& ts = nodes_[slot].props[prop::Travel];
    // A travel whose own track has settled stays open while an ancestor moves, because its target
    // moves along with that ancestor.
    if ((slot_live(ts) && store.track_running(ts->track)) || ancestor_moving(slot)) {
      nodes_[slot].travel.ancestor = ancestor_offset(slot);
      ++i;
      continue;
    }
    const SceneNode& n = nodes_[slot];
    const Rect to =
        n.travel.active != 0 ? Rect{n.travel.to[0], n.travel.to[1], n.travel.to[2], n.travel.to[3]} : n.layout;
    // i is not advanced on this path: the loop counts on stop_travel() to take the slot out of
    // travelling_. The target was copied beforehand, so it doesn't depend on what the call leaves
    // in the travel.
    stop_travel(slot);
    jump_frame(slot, to);
  }

  if (tree_changed_) rebuild_order();
  changed_.clear();
  // Records that resolve_now() set aside between frames come first in the list, and the swap
  // leaves the pending list empty for the next round.
  changed_.swap(pending_records_);
  resolve();
  // Removal waits until resolve() is done, so a node can still get a record in the frame that ends
  // its exit. The alive test covers a slot freed earlier in this loop.
  for (std::uint32_t slot : finished_exits_) {
    if (nodes_[slot].alive != 0) remove(slot);
  }
  reported_ = removed_.size();

  bool animating;
  if (!store.any_node_clock()) {
    animating = store.running_count() > 0;
  } else {
    animating = false;
    for (std::uint32_t t : store.running()) {
      const std::uint32_t c = store.track_clock(t);
      // A running track on a clock of its own whose rate is 0 makes no progress, so it doesn't
      // keep the scene animating. Clock 0 counts whatever its rate.
      if (c == 0 || store.clock(c).rate != 0.0f) {
        animating = true;
        break;
      }
    }
  }
  if (const std::shared_ptr<trace::Trace> t = trace_.lock()) {
    t->frame_samples(changed_, store.events(), trace_events_);
    trace_events_.clear();
  }
  return FrameOutput{changed_, removed_, store.events(), animating};
}

// Resolves between frames by appending to changed_. The next frame() clears that list, so with a
// trace attached the new records are copied to pending_records_ and reported again from there.
void Scene::resolve_now() {
  if (tree_changed_) rebuild_order();
  const std::size_t before = changed_.size();
  resolve();
  if (traced())
    pending_records_.insert(pending_records_.end(), changed_.begin() + static_cast<std::ptrdiff_t>(before),
                            changed_.end());
}

void Scene::resolve() {
  if (!any_dirty_) return;
  // A node is resolved when it or its parent is dirty (a parent comes first in the
  // order and stays dirty until the end): the test is made here, on the dense marks and
  // parents, so that the clean nodes of a mostly settled scene cost no call and no read
  // of their records.
  for (std::uint32_t slot : order_) {
    const std::uint32_t parent = parents_[slot];
    if (dirty_[slot] != 0 || (parent != kNoSlot && dirty_[parent] != 0)) resolve_node(slot);
  }
  for (std::uint32_t slot : order_) dirty_[slot] = 0;
  any_dirty_ = false;
}

void Scene::resolve_node(std::uint32_t slot) {
  SceneNode& n = nodes_[slot];
  const bool self_dirty = dirty_[slot] != 0;
  const bool parent_changed = n.parent != kNoSlot && dirty_[n.parent] != 0;
  // Children come later in the order and look at this mark, so a grandchild resolves even when
  // only its grandparent was touched. self_dirty is read first because the change word must still
  // tell the two causes apart.
  if (parent_changed) dirty_[slot] = 1;
  if (!self_dirty && !parent_changed) return;
  const SceneNode* parent = n.parent != kNoSlot ? &nodes_[n.parent] : nullptr;

  // One pass over the property slots: the live ones' lanes and which of them run.
  std::array<const float*, 12> lane_of{};
  std::uint32_t own = 0;
  std::uint32_t running_mask = 0;
  // lane_of points into the store's own lanes, so nothing below may change the store while those
  // pointers are in use.
  const float* all_lanes = store.lane_values().data();
  for (PropId pid = 0; pid < 12; ++pid) {
    const auto& s = n.props[pid];
    // A track with fewer lanes than the property uses is read as absent.
    static constexpr std::uint32_t needed[12] = {1, 4, 2, 1, 1, 1, 4, 4, 4, 1, 1, 2};
    if (!s || !store.is_live(s->track, s->version) || store.lane_count(s->track) < needed[pid]) continue;
    lane_of[pid] = all_lanes + store.first_lane(s->track);
    if (store.track_running(s->track)) {
      own |= prop_bits(pid);
      running_mask |= 1u << pid;
    }
  }
  auto lanes = [&](PropId p) -> const float* { return lane_of[p]; };
  auto running = [&](PropId p) { return (running_mask >> p & 1u) != 0; };

  // 2. base position and size
  float bx, by, w, h;
  if (n.travel.active != 0) {
    float px = 1, py = 1;
    if (auto t = lanes(prop::Travel)) {
      px = t[0];
      py = t[1];
    }
    const auto anc = ancestor_offset(slot);
    const auto& r = n.travel;
    // The target is relative to the ancestors and gets their current offset on each pass, while
    // the start stays fixed. The node thus heads for a place that moves with its ancestors.
    const float tl = r.to[0] + anc[0], tt = r.to[1] + anc[1], tr = tl + r.to[2], tb = tt + r.to[3];
    const float fl = r.from[0], ft = r.from[1], fr = fl + r.from[2], fb = ft + r.from[3];
    bx = fl + (tl - fl) * px;
    by = ft + (tt - ft) * py;
    // Both edges are interpolated and the width is what lies between them. From x 0, width 100 to
    // x 200, width 50, at progress 0.5 the left edge is 100, the right 175 and the width 75.
    w = (fr + (tr - fr) * px) - bx;
    h = (fb + (tb - fb) * py) - by;
  } else {
    bx = parent ? parent->resolved_pos[0] : 0.0f;
    by = parent ? parent->resolved_pos[1] : 0.0f;
    if (auto f = lanes(prop::Frame)) {
      bx += f[0];
      by += f[1];
      // The Frame lanes hold left, top, right and bottom relative to the parent, not a position
      // and a size.
      w = f[2] - f[0];
      h = f[3] - f[1];
    } else {
      bx += n.layout.x;
      by += n.layout.y;
      w = n.layout.width;
      h = n.layout.height;
    }
    // A trailing node keeps its distance from the parent's right edge: if the parent is laid out
    // 200 wide and now measures 260, the node shifts by 60.
    if (n.trailing != 0 && parent) bx += parent->resolved_size[0] - parent->layout.width;
  }

  // 3, 4. presence and the look mix
  float p = 1.0f;
  if (auto pr = lanes(prop::Presence)) p = pr[0];
  // Presence 0 shows look_a and 1 shows look_b. p isn't clamped, so a value past 1 extrapolates
  // the mix; opacity, fade, scale and blur are limited when the record is filled.
  const float q = 1.0f - p;
  const LookMix& a = n.look_a;
  const LookMix& b = n.look_b;
  auto mix = [&](std::size_t i) { return b[i] * p + a[i] * q; };
  const float look_opacity = a[0] * q + b[0] * p;
  float ex = mix(2), ey = mix(3), fx = mix(4), fy = mix(5);
  float look_blur = mix(6), reveal = mix(7), look_fade = mix(8), look_scale = mix(1);
  const bool reduced = store.reduced_motion();
  // With reduced motion only the look's opacity still follows presence. Lanes the node animates
  // itself, such as Offset, are not affected.
  if (reduced) {
    ex = ey = fx = fy = 0.0f;
    look_blur = 0.0f;
    look_fade = 1.0f;
    reveal = 0.0f;
    look_scale = 1.0f;
  }

  // 5. property values
  ResolvedNode r;
  r.parent = parent ? std::optional<NodeId>(parent->id) : std::nullopt;
  r.state = n.state;
  r.exit_epoch = n.exit_epoch;
  r.id = n.id;
  float opacity = n.base_opacity, scale = 1.0f, ox = 0.0f, oy = 0.0f, rotation = 0.0f, blur = 0.0f;
  if (auto v = lanes(prop::Opacity)) opacity = v[0];
  if (auto v = lanes(prop::Scale)) scale = v[0];
  if (auto v = lanes(prop::Offset)) {
    ox = v[0];
    oy = v[1];
  }
  if (auto v = lanes(prop::Rotation)) rotation = v[0];
  if (auto v = lanes(prop::Blur)) blur = v[0];
  r.radii = n.base_radius;
  if (auto v = lanes(prop::Radius)) r.radii = {v[0], v[1], v[2], v[3]};
  r.fill = {n.base_fill.r, n.base_fill.g, n.base_fill.b, n.base_fill.a};
  if (auto v = lanes(prop::Fill)) {
    const Color c = value::from_oklab(std::span<const float>(v, 4));
    r.fill = {c.r, c.g, c.b, c.a};
  }
  if (auto v = lanes(prop::Mask)) r.mask = {v[0], v[1], v[2], v[3]};

  // 6. reveal mask
  if (n.reveal_edge) {
    const float rv = math::clamp01(reveal);
    if (rv > 0.0f) {
      // The mask's insets run left, top, right, bottom.
      static constexpr std::size_t inset_of[4] = {2, 0, 3, 1};
      const auto edge = static_cast<std::size_t>(*n.reveal_edge);
      const std::size_t i = inset_of[edge];
      const bool across = *n.reveal_edge == RevealEdge::Left || *n.reveal_edge == RevealEdge::Right;
      const float extent = across ? w : h;
      r.mask[i] += rv * extent;
      // The feather grows with the inset until it has its full width: for a feather of 20, an
      // inset of 10 gives 10, and from 20 on it stays 20. The fmax avoids a division by zero when
      // there is no feather.
      r.feathers[i] = std::fmin(rv * extent / std::fmax(n.reveal_feather, 0.001f), 1.0f) * n.reveal_feather;
    }
  }

  // 7. position and origin
  const float px = bx + ex + ox + fx * w;
  const float py = by + ey + oy + fy * h;
  r.origin = {px + n.anchor[0] * w, py + n.anchor[1] * h};

  // 8. record fields and the change word
  r.opacity = math::clamp01(look_opacity * opacity);
  r.scale_x = r.scale_y = std::fmax(look_scale * scale, 0.0f);
  r.rotation = rotation;
  r.blur = std::fmax(blur + look_blur, 0.0f);
  // Cutting off the tail keeps the blur bit below from staying set for an amount under 1/64.
  if (r.blur < 1.0f / 64.0f) r.blur = 0.0f;
  r.fade = math::clamp01(look_fade);
  r.flag = (n.state == Leaving && n.presence.exit_flag != 0) ? 0 : 1;
  if (n.travel.active != 0) own |= 3;
  const bool own_moving = own != 0;
  // The low bits give the cause: 1 for the node's own change, 2 for the parent's alone, 3 when the
  // parent changed while the node has motion of its own.
  std::uint32_t low = 1;
  if (parent_changed && own_moving) {
    low = 3;
  } else if (parent_changed && !self_dirty) {
    low = 2;
  }
  std::uint32_t flags = low | (own & 0xff) << 8;
  bool mask_used = false;
  for (int i = 0; i < 4; ++i) mask_used = mask_used || r.mask[i] != 0.0f || r.feathers[i] != 0.0f;
  if (mask_used) flags |= 1u << 3;
  if (r.blur > 0.0f) flags |= 1u << 4;
  if (parent_changed && parent->resolved) {
    const std::uint32_t pf = parent->resolved->flags;
    // Bits 8 to 15 hold a node's own motion and bits 16 to 23 that of its ancestors. A parent with
    // 0x000100 gives its child 0x010000, which the child hands on unchanged.
    flags |= (pf | pf << 8) & 0xff0000u;
  }
  r.flags = flags;
  const Rect sr = snap(px, py, w, h);
  r.rect = {sr.x, sr.y, sr.width, sr.height};

  // 9. store
  n.resolved_base = {bx, by};
  n.resolved_size = {w, h};
  n.resolved_pos = {px, py};
  // The compare needs the old record, so it must come before the assignment. A record with the
  // same bits keeps its stamp but is still listed in changed_.
  if (!n.resolved || !same_resolved(*n.resolved, r)) n.resolved_stamp = fresh_resolved_stamp();
  n.resolved = r;
  changed_.push_back(*n.resolved);

  // 10. where the node will be once its motions settle
  NodeGoal& g = goals_[slot];
  const bool parent_still = !parent || goals_[n.parent].child_pos == parent->resolved_pos;
  // When neither the parent nor anything that places or sizes this node is under way, the goal is
  // simply the current place. Otherwise the same sums are done again with the tracks' goals
  // instead of their present values.
  if (n.trailing == 0 && parent_still && !running(prop::Travel) && !running(prop::Frame) && !running(prop::Presence) &&
      !running(prop::Offset)) {
    g.pos = {px, py};
    g.size = {w, h};
  } else {
    float gx, gy, gw, gh;
    if (n.travel.active != 0) {
      float gpx = 1, gpy = 1;
      if (lanes(prop::Travel)) {
        const std::uint32_t first = store.first_lane(n.props[prop::Travel]->track);
        gpx = store.effective_goal(first);
        gpy = store.effective_goal(first + 1);
      }
      const auto anc = ancestor_offset(slot);
      const auto& t = n.travel;
      const float tl = t.to[0] + anc[0], tt = t.to[1] + anc[1], tr = tl + t.to[2], tb = tt + t.to[3];
      const float fl = t.from[0], ft = t.from[1], fr = fl + t.from[2], fb = ft + t.from[3];
      gx = fl + (tl - fl) * gpx;
      gy = ft + (tt - ft) * gpy;
      gw = (fr + (tr - fr) * gpx) - gx;
      gh = (fb + (tb - fb) * gpy) - gy;
    } else {
      gx = parent ? goals_[n.parent].child_pos[0] : 0.0f;
      gy = parent ? goals_[n.parent].child_pos[1] : 0.0f;
      if (lanes(prop::Frame)) {
        const auto e = store.goal4(n.props[prop::Frame]->track);
        gx += e[0];
        gy += e[1];
        gw = e[2] - e[0];
        gh = e[3] - e[1];
      } else {
        gx += n.layout.x;
        gy += n.layout.y;
        gw = n.layout.width;
        gh = n.layout.height;
      }
    }
    // Reduced motion drops the look's shifts from the resolved position, so the goal must leave
    // them out too, or the node would seem to have a way to go.
    if (!reduced) {
      float gp = 1.0f;
      if (lanes(prop::Presence)) gp = store.effective_goal(store.first_lane(n.props[prop::Presence]->track));
      const float gq = 1.0f - gp;
      gx += b[2] * gp + a[2] * gq + (b[4] * gp + a[4] * gq) * gw;
      gy += b[3] * gp + a[3] * gq + (b[5] * gp + a[5] * gq) * gh;
    }
    if (lanes(prop::Offset)) {
      const std::uint32_t first = store.first_lane(n.props[prop::Offset]->track);
      gx += store.effective_goal(first);
      gy += store.effective_goal(first + 1);
    }
    g.pos = {gx, gy};
    g.size = {gw, gh};
  }
  g.child_pos = g.pos;
  g.moved = (g.pos[0] != px || g.pos[1] != py || g.size[0] != w || g.size[1] != h) ? 1 : 0;
}

// Gives nothing for an unknown id and for a node already at its goal, so a result always means
// that the node is still to move or change size.
std::optional<Rect> Scene::destination_rect(NodeId id) const {
  auto s = slot_of(id);
  if (!s || goals_[*s].moved == 0) return std::nullopt;
  const NodeGoal& g = goals_[*s];
  return snap(g.pos[0], g.pos[1], g.size[0], g.size[1]);
}

std::optional<Rect> Scene::base_rect(NodeId id) const {
  auto s = slot_of(id);
  if (!s) return std::nullopt;
  const SceneNode& n = nodes_[*s];
  return snap(n.resolved_base[0], n.resolved_base[1], n.resolved_size[0], n.resolved_size[1]);
}

// Compares the four edges of each record with those that visual_origin() and world_rect() give,
// and returns the number of edges checked and the largest gap in scaled pixels. If those two are
// exact, snap() alone can account for 1/128.
std::pair<std::uint64_t, float> Scene::position_error() const {
  std::uint64_t count = 0;
  float largest = 0.0f;
  for (std::uint32_t slot : order_) {
    const SceneNode& n = nodes_[slot];
    if (!n.resolved || n.alive == 0) continue;
    const Origin o = visual_origin(slot);
    const Edges wr = world_rect(slot);
    const auto& r = n.resolved->rect;
    const float mw = wr[2].value - wr[0].value;
    const float mh = wr[3].value - wr[1].value;
    const float d[4] = {std::fabs(r[0] - o.x), std::fabs(r[1] - o.y), std::fabs(r[0] + r[2] - (o.x + mw)),
                        std::fabs(r[1] + r[3] - (o.y + mh))};
    for (float v : d) {
      const float e = v * store.scale();
      if (e > largest) largest = e;
    }
    count += 4;
  }
  return {count, largest};
}

bool Scene::frame_settled(NodeId id, Rect want) const {
  auto s = slot_of(id);
  if (!s) return false;
  const SceneNode& n = nodes_[*s];
  if (n.state != Present || n.travel.active != 0) return false;
  Rect cur = n.layout;
  // As in resolve_node(), a track with too few lanes counts as absent and the layout rect stands.
  if (auto f = store.find(id, prop::Frame); f && store.lane_count(*f) >= 4) {
    const auto v = store.lane_values().subspan(store.first_lane(*f), 4);
    cur = Rect{v[0], v[1], v[2] - v[0], v[3] - v[1]};
  }
  // The match is exact, and a NaN on either side makes it fail.
  if (!(cur.x == want.x && cur.y == want.y && cur.width == want.width && cur.height == want.height)) return false;
  return store.running_count() == 0 || !store.has_motion(id);
}

}  // namespace kelp_motion
