// Placement, travel in window space, trailing children and shared-element handoffs.
#include <algorithm>
#include <cmath>

#include "kelp_motion/color.h"
#include "kelp_motion/scene/scene.h"

namespace kelp_motion {
namespace {

// A Frame track holds absolute edges in the order left, top, right, bottom, not an origin and a
// size. The rect {10, 20, 30, 5} becomes {10, 20, 40, 25}, so each edge can move under its own
// motion.
std::array<float, 4> edges_of(Rect r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

}  // namespace

// Setting edges or travel makes a spec count as not instant, even when both of its transitions are
// jumps.
bool TravelSpec::is_instant() const {
  const TravelSpec i = instant();
  return Transition::same(x, i.x) && Transition::same(y, i.y) && !edges && travel == 0;
}

// Sums the layout origins of the ancestors and leaves out the node's own: a parent at x 100 inside
// a root at x 30 gives 130. It reads layout, not what is showing, so an ancestor's running motion
// has no effect on the result.
std::array<float, 2> Scene::ancestor_offset(std::uint32_t slot) const {
  std::array<float, 2> o{0, 0};
  for (std::uint32_t p = nodes_[slot].parent; p != kNoSlot; p = nodes_[p].parent) {
    o[0] += nodes_[p].layout.x;
    o[1] += nodes_[p].layout.y;
  }
  return o;
}

// Brings the Frame track to rest on r. It does not write layout, so a caller that moves the node
// has to do that as well.
void Scene::jump_frame(std::uint32_t slot, Rect r) {
  record(slot, prop::Frame, store.jump4(nodes_[slot].id, prop::Frame, ValueKind::Point, edges_of(r)));
  touch(mut(slot));
}

void Scene::place(NodeId id, Rect r) {
  auto s = slot_of(id);
  if (!s) return;
  const std::uint32_t slot = *s;
  const SceneNode& n = nodes_[slot];
  // An equal rect is not enough to return: a motion still running towards that same rect has to be
  // stopped on it.
  if (r == n.layout && n.travel.active == 0 && !store.is_running(id, prop::Frame)) return;
  hold_frame(slot);
  // This needs the old width, so it must come before layout is overwritten. A parent going from
  // 100 to 120 wide moves its trailing children by 20.
  if (r.width != n.layout.width) propagate_trailing(slot, r.width - n.layout.width);
  stop_travel(slot);
  mut(slot).layout = r;
  jump_frame(slot, r);
}

// Picks one of three ways to reach r: a jump when an instant spec interrupts something, a travel
// in window space, or motion of the Frame edges in the parent's space. The four values of shift
// are x, y, x velocity and y velocity; they are added to the start of a travel and have no part in
// the other two ways.
void Scene::place_with(NodeId id, Rect r, const TravelSpec& spec, std::array<float, 4> shift) {
  auto s = slot_of(id);
  if (!s) return;
  const std::uint32_t slot = *s;
  {
    const SceneNode& n = nodes_[slot];
    // A let-go frame track would rest where `r` is, so nothing would move: the same return.
    if (r == n.layout && n.travel.active == 0 && !n.props[prop::Frame]) return;
  }
  hold_frame(slot);
  if (r.width != nodes_[slot].layout.width) propagate_trailing(slot, r.width - nodes_[slot].layout.width);
  const bool instant = spec.is_instant();
  const bool travelling = nodes_[slot].travel.active != 0;
  const bool frame_running = store.is_running(id, prop::Frame);
  // With goal_guard set, an instant placement does not cut off a motion whose goal edges all lie
  // within 0.001 of r. With a goal at x 50, a request for 50.0005 lets it run on, and one for
  // 50.002 jumps.
  if (instant && !travelling && goal_guard && frame_running) {
    if (auto g = store.goal_rect_of(id, prop::Frame)) {
      if (std::fabs(g->x - r.x) <= 0.001f && std::fabs(g->y - r.y) <= 0.001f &&
          std::fabs((g->x + g->width) - (r.x + r.width)) <= 0.001f &&
          std::fabs((g->y + g->height) - (r.y + r.height)) <= 0.001f) {
        return;  // the running motion already heads there
      }
    }
  }
  // An instant spec with nothing in flight does not stop here. It goes on to the edge motion below
  // and runs its own transitions there.
  if (instant && (travelling || frame_running)) {
    stop_travel(slot);
    mut(slot).layout = r;
    jump_frame(slot, r);
    return;
  }
  // The layout is already the destination, so a motion under way keeps running instead of being
  // started again.
  if (r == nodes_[slot].layout && !travelling) return;
  push_trace(id, 3, spec.x.spec.duration());

  // The edges showing now are taken before layout changes, because start_travel reads layout as
  // the destination. Under reduced motion the same spec falls through to edge motion.
  if (spec.travel == 1 && !store.reduced_motion()) {
    // A running travel is sampled with the ancestor offset stored when it began, whereas
    // world_rect would sum the ancestors' layouts anew.
    Edges e = travelling ? travel_rect(slot, nodes_[slot].travel, nodes_[slot].travel.ancestor) : world_rect(slot);
    e[0].value += shift[0];
    e[2].value += shift[0];
    e[1].value += shift[1];
    e[3].value += shift[1];
    e[0].velocity += shift[2];
    e[2].velocity += shift[2];
    e[1].velocity += shift[3];
    e[3].velocity += shift[3];
    mut(slot).layout = r;
    start_travel(slot, e, spec);
    return;
  }

  if (travelling) {
    // Turn the travel into edge motion in the parent's space, keeping its momentum.
    Edges e = world_rect(slot);
    // The steps down to the trailing shift undo what frame_rect adds: the parent's visual origin,
    // then the trailing shift, each with its velocity. The two must be kept in step, or the node
    // would jump when its travel turns into edge motion.
    const SceneNode& n = nodes_[slot];
    if (n.parent != kNoSlot) {
      const Origin o = visual_origin(n.parent);
      e[0].value -= o.x;
      e[2].value -= o.x;
      e[0].velocity -= o.vx;
      e[2].velocity -= o.vx;
      e[1].value -= o.y;
      e[3].value -= o.y;
      e[1].velocity -= o.vy;
      e[3].velocity -= o.vy;
      if (n.trailing != 0) {
        const Edges pw = world_rect(n.parent);
        const float sh = (pw[2].value - pw[0].value) - nodes_[n.parent].layout.width;
        const float sv = pw[2].velocity - pw[0].velocity;
        e[0].value -= sh;
        e[2].value -= sh;
        e[0].velocity -= sv;
        e[2].velocity -= sv;
      }
    }
    // The edges have been sampled by now; stopping the travel releases the track they came from.
    stop_travel(slot);
    // The track is first put at the present edges, then animated to those same edges with the
    // sampled velocity. This spring has no distance to cover and is there to carry the momentum
    // into the motions started below.
    const std::array<float, 4> at{e[0].value, e[1].value, e[2].value, e[3].value};
    record(slot, prop::Frame, store.jump4(id, prop::Frame, ValueKind::Point, at));
    const float v[4] = {e[0].velocity, e[1].velocity, e[2].velocity, e[3].velocity};
    Transition tr = Transition::of(MotionSpec::spring(0.5f, 0.0f));
    const std::uint32_t t = *store.find(id, prop::Frame);
    store.animate(t, at, tr, std::span<const float>(v));
  } else if (!nodes_[slot].props[prop::Frame] || !store.find(id, prop::Frame)) {
    jump_frame(slot, nodes_[slot].layout);  // the motion starts where the node was
  }
  // Written only now because the jump above, for a node with no Frame track, takes the old layout
  // as its starting point.
  mut(slot).layout = r;
  const std::uint32_t t = *store.find(id, prop::Frame);
  // These are the goals before this placement. The calls below name them for edges whose turn has
  // not come yet.
  const auto g = store.goal4(t);
  const float nl = r.x, nt = r.y, nr = r.x + r.width, nb = r.y + r.height;
  auto go = [&](std::array<float, 4> to, const Transition& tr) {
    Transition copy = tr;
    store.animate(t, to, copy);
  };
  // Each call changes the goals of one axis. The first keeps the old top and bottom and moves left
  // and right under x; the second repeats the new left and right and moves top and bottom under y.
  if (!spec.edges) {
    go({nl, g[1], nr, g[3]}, spec.x);
    go({nl, nt, nr, nb}, spec.y);
  } else {
    const auto& [leading, trailing] = *spec.edges;
    // Comparing the sums of opposite edges compares centres without halving. From 0..10 to 0..60
    // the sums are 10 and 60, so the move is to the right: the right edge gets leading and the
    // left edge trailing. An unmoved centre counts as a move to the left.
    const bool right = nl + nr > g[0] + g[2];
    go({nl, g[1], g[2], g[3]}, right ? trailing : leading);
    go({nl, g[1], nr, g[3]}, right ? leading : trailing);
    const bool down = nt + nb > g[1] + g[3];
    go({nl, nt, nr, g[3]}, down ? trailing : leading);
    go({nl, nt, nr, nb}, down ? leading : trailing);
  }
  // The handle is recorded again after the animate calls, since sampling passes its track and
  // version together.
  record(slot, prop::Frame, TrackHandle{t, store.record(t).version, false});
  touch(mut(slot));
}

// Starts a travel from edges in window space to the node's layout, as one progress per axis
// running from 0 to 1. The caller must have written the destination to layout beforehand.
void Scene::start_travel(std::uint32_t slot, Edges from, const TravelSpec& spec) {
  hold_frame(slot);
  const auto [sx, sy] = ancestor_offset(slot);
  const Rect r = nodes_[slot].layout;
  const float tl = r.x + sx, tr = r.x + r.width + sx, tt = r.y + sy, tb = r.y + r.height + sy;
  // Turns the velocities of two opposite edges into one progress rate by projecting them on the
  // distances left to go. Distances 100 and 50 with velocities 50 and 0 give 5000 / 12500 = 0.4
  // per second. An axis with almost no distance gets 0, which avoids dividing by zero.
  auto progress_velocity = [](float d0, float v0, float d1, float v1) {
    const float den = d0 * d0 + d1 * d1;
    return den >= 0.000001f ? (d1 * v1 + d0 * v0) / den : 0.0f;
  };
  const float vx = progress_velocity(tl - from[0].value, from[0].velocity, tr - from[2].value, from[2].velocity);
  const float vy = progress_velocity(tt - from[1].value, from[1].velocity, tb - from[3].value, from[3].velocity);
  SceneNode& n = mut(slot);
  n.travel.active = 1;
  // The start is kept in window space but the destination in the parent's space, so the ancestors'
  // offset can be added afresh at each sampling.
  n.travel.from = {from[0].value, from[1].value, from[2].value - from[0].value, from[3].value - from[1].value};
  n.travel.to = {r.x, r.y, r.width, r.height};
  n.travel.ancestor = {sx, sy};
  // A travel that replaces another finds its slot already listed, and the slot must not be listed
  // twice.
  if (std::find(travelling_.begin(), travelling_.end(), slot) == travelling_.end()) travelling_.push_back(slot);
  const TrackHandle h = store.jump2(n.id, prop::Travel, ValueKind::Ratio, {0.0f, 0.0f});
  record(slot, prop::Travel, h);
  // Horizontal progress first under x, then both lanes under y. The second call
  // names lane 0 again: a replacing motion (spring) then drives it under y from
  // velocity vx, an adding one (tween) adds nothing and leaves x playing. With
  // equal x and y motions both readings agree.
  Transition tx = spec.x;
  const float first_goal[2] = {1.0f, 0.0f};
  const float first_v[2] = {vx, 0.0f};
  store.animate(h.track, first_goal, tx, std::span<const float>(first_v));
  Transition ty = spec.y;
  const float goal[2] = {1.0f, 1.0f};
  const float v[2] = {vx, vy};
  store.animate(h.track, goal, ty, std::span<const float>(v));
  // Any edge motion under the travel is put to rest on the destination, so the node is already in
  // place there when the travel ends.
  if (nodes_[slot].props[prop::Frame]) jump_frame(slot, r);
  touch(mut(slot));
}

// Ends the travel without deciding where the node goes; the Frame track or layout holds from here
// on. place calls it without checking for a travel, so there may be no track to release.
void Scene::stop_travel(std::uint32_t slot) {
  SceneNode& n = mut(slot);
  n.travel.active = 0;
  remove_from_travelling(slot);
  if (auto t = store.find(n.id, prop::Travel)) {
    store.unlink(n.id, *t);
    store.release_track(*t);
  }
  n.props[prop::Travel].reset();
}

void Scene::settle_travel(NodeId id) {
  auto s = slot_of(id);
  if (!s || nodes_[*s].travel.active == 0) return;
  const auto to = nodes_[*s].travel.to;
  stop_travel(*s);
  // The stored destination is in the parent's space, as Frame values are, so it needs no
  // conversion.
  jump_frame(*s, Rect{to[0], to[1], to[2], to[3]});
}

// Left and right follow progress lane 0, top and bottom lane 1. An edge going from 0 to 100 at
// progress 0.25 and rate 2 stands at 25 and moves at 200 per second. If no track can be sampled,
// progress stays 1 with no velocity, which puts the node at its destination.
Edges Scene::travel_rect(std::uint32_t slot, const TravelRecord& rec, std::array<float, 2> anc) const {
  float p[2] = {1, 1};
  float vp[2] = {0, 0};
  const auto& ts = nodes_[slot].props[prop::Travel];
  if (ts) {
    float v[2] = {}, w[2] = {};
    if (store.sample(ts->track, ts->version, v, w)) {
      p[0] = v[0];
      p[1] = v[1];
      vp[0] = w[0];
      vp[1] = w[1];
    }
  }
  const float tl = rec.to[0] + anc[0], tt = rec.to[1] + anc[1];
  const float tr = tl + rec.to[2], tb = tt + rec.to[3];
  const float fl = rec.from[0], ft = rec.from[1], fr = rec.from[0] + rec.from[2], fb = rec.from[1] + rec.from[3];
  return {EdgeValue{fl + (tl - fl) * p[0], (tl - fl) * vp[0]}, EdgeValue{ft + (tt - ft) * p[1], (tt - ft) * vp[1]},
          EdgeValue{fr + (tr - fr) * p[0], (tr - fr) * vp[0]}, EdgeValue{fb + (tb - fb) * p[1], (tb - fb) * vp[1]}};
}

// Gives the rect in window space while ignoring the node's own travel, so that visual_offset can
// compare the two. The parent's visual_origin calls world_rect, which comes back here, so the walk
// climbs to the root or to an ancestor that is travelling.
Edges Scene::frame_rect(std::uint32_t slot) const {
  const SceneNode& n = nodes_[checked(slot)];
  Edges e;
  float v[4] = {}, w[4] = {};
  const auto& fs = n.props[prop::Frame];
  if (fs && store.sample(fs->track, fs->version, v, w)) {
    for (int i = 0; i < 4; ++i) e[i] = {v[i], w[i]};
  } else {
    e = {EdgeValue{n.layout.x, 0}, EdgeValue{n.layout.y, 0}, EdgeValue{n.layout.x + n.layout.width, 0},
         EdgeValue{n.layout.y + n.layout.height, 0}};
  }
  if (n.parent == kNoSlot) return e;
  const Origin o = visual_origin(n.parent);
  e[0].value += o.x;
  e[2].value += o.x;
  e[0].velocity += o.vx;
  e[2].velocity += o.vx;
  e[1].value += o.y;
  e[3].value += o.y;
  e[1].velocity += o.vy;
  e[3].velocity += o.vy;
  // A trailing child's layout already fits the parent's final width, so it is shifted by the width
  // the parent still has to lose or gain. With a layout width of 60 and 110 showing, the child
  // moves 50 to the right and stays at the parent's right edge.
  if (n.trailing != 0) {
    const Edges pw = world_rect(n.parent);
    const float sh = (pw[2].value - pw[0].value) - nodes_[n.parent].layout.width;
    const float sv = pw[2].velocity - pw[0].velocity;
    e[0].value += sh;
    e[2].value += sh;
    e[0].velocity += sv;
    e[2].velocity += sv;
  }
  return e;
}

Edges Scene::world_rect(std::uint32_t slot) const {
  const SceneNode& n = nodes_[checked(slot)];
  // A travelling node takes its ancestors' layouts, not their moving positions, so it does not
  // ride along with a parent's animation.
  if (n.travel.active != 0) return travel_rect(slot, n.travel, ancestor_offset(slot));
  return frame_rect(slot);
}

// Gives the point, with its velocity, from which children are placed: the node's rect, its Offset,
// and a look mixed from look_a at presence 0 to look_b at presence 1. Look entries 2 and 3 are
// distances, while 4 and 5 are fractions of the width and height.
Origin Scene::visual_origin(std::uint32_t slot) const {
  const SceneNode& n = nodes_[checked(slot)];
  const Edges e = world_rect(slot);
  float off[2] = {0, 0}, voff[2] = {0, 0};
  if (const auto& os = n.props[prop::Offset]) {
    float v[2] = {}, w[2] = {};
    if (store.sample(os->track, os->version, v, w)) {
      off[0] = v[0];
      off[1] = v[1];
      voff[0] = w[0];
      voff[1] = w[1];
    }
  }
  float p = 1.0f, vp = 0.0f;
  if (const auto& ps = n.props[prop::Presence]) {
    float v[1] = {}, w[1] = {};
    if (store.sample(ps->track, ps->version, v, w)) {
      p = v[0];
      vp = w[0];
    }
  }
  // Reduced motion leaves out the shift from the look but keeps Offset.
  if (store.reduced_motion()) {
    return {e[0].value + off[0], e[0].velocity + voff[0], e[1].value + off[1], e[1].velocity + voff[1]};
  }
  const LookMix& a = n.look_a;
  const LookMix& b = n.look_b;
  const float q = 1.0f - p;
  const float sx = a[4] * q + b[4] * p;
  const float sy = a[5] * q + b[5] * p;
  const float w = e[2].value - e[0].value;
  const float h = e[3].value - e[1].value;
  const float x = e[0].value + off[0] + w * sx + b[2] * p + a[2] * q;
  // This is the derivative of x above. The width and the mixed fraction can both change, so the
  // product gives two terms.
  const float vx =
      e[0].velocity + voff[0] + (e[2].velocity - e[0].velocity) * sx + w * (b[4] - a[4]) * vp + (b[2] - a[2]) * vp;
  const float y = e[1].value + off[1] + h * sy + b[3] * p + a[3] * q;
  const float vy =
      e[1].velocity + voff[1] + (e[3].velocity - e[1].velocity) * sy + h * (b[5] - a[5]) * vp + (b[3] - a[3]) * vp;
  return {x, vx, y, vy};
}

// Tells how far the travel shows the node from its frame, as x, y and their velocities. There is
// an answer only while a travel is active and both sizes agree within the tolerance, 1/128 at
// scale 2, since a plain shift cannot express a change of size.
std::optional<std::array<float, 4>> Scene::visual_offset(NodeId id) const {
  auto s = slot_of(id);
  if (!s || nodes_[*s].travel.active == 0) return std::nullopt;
  const Edges t = travel_rect(*s, nodes_[*s].travel, nodes_[*s].travel.ancestor);
  const Edges f = frame_rect(*s);
  const float tol = 1.0f / (64.0f * store.scale());
  if (std::fabs((t[2].value - t[0].value) - (f[2].value - f[0].value)) <= tol &&
      std::fabs((t[3].value - t[1].value) - (f[3].value - f[1].value)) <= tol) {
    return std::array<float, 4>{t[0].value - f[0].value, t[1].value - f[1].value, t[0].velocity - f[0].velocity,
                                t[1].velocity - f[1].velocity};
  }
  return std::nullopt;
}

// Moves direct trailing children by dw. Deeper nodes need no change, as they are placed from their
// parent's origin.
void Scene::propagate_trailing(std::uint32_t slot, float dw) {
  for (std::uint32_t c = nodes_[slot].first_child; c != kNoSlot; c = nodes_[c].next) {
    SceneNode& child = nodes_[c];
    if (child.trailing == 0) continue;
    hold_frame(c);
    child.layout.x += dw;
    if (child.travel.active != 0) child.travel.to[0] += dw;
    touch(child);
    // Left and right shift together, so the child's width stays the same and a running motion goes
    // on towards a moved goal.
    if (slot_live(child.props[prop::Frame])) {
      const float d[4] = {dw, 0, dw, 0};
      store.shift(child.props[prop::Frame]->track, d);
    }
  }
}

// Shows the node at once as fully present, without its entry look, and lets it travel from r,
// given in window space, to its layout. Under reduced motion nothing changes.
void Scene::travel_from(NodeId id, Rect r, const TravelSpec& spec) {
  auto s = slot_of(id);
  if (!s || store.reduced_motion()) return;
  record(*s, prop::Presence, store.jump1(id, prop::Presence, ValueKind::Presence, 1.0f));
  set_state(mut(*s), Present);
  mut(*s).look_a = kRestLook;
  note_rest_opacity(mut(*s));
  const Edges from{EdgeValue{r.x, 0}, EdgeValue{r.y, 0}, EdgeValue{r.x + r.width, 0}, EdgeValue{r.y + r.height, 0}};
  start_travel(*s, from, spec);
  push_trace(id, 1, spec.y.spec.duration());
}

// Hands the source's showing rect, corner radii and fill to the target, which then moves to its
// own. Both ids must exist, or nothing happens. The source is removed without an exit, except
// under reduced motion.
void Scene::travel_to(NodeId source, NodeId target, const TravelSpec& spec, float dx, float dy) {
  auto ss = slot_of(source);
  auto ts = slot_of(target);
  if (!ss || !ts) return;
  const std::uint32_t sslot = *ss;
  const std::uint32_t tslot = *ts;
  // Here nothing travels: the source begins its exit while the target's presence starts at 0 and
  // moves to 1 under its own enter settings.
  if (store.reduced_motion()) {
    begin_exit(source);
    record(tslot, prop::Presence, store.jump1(target, prop::Presence, ValueKind::Presence, 0.0f));
    const PresenceSpec& ps = nodes_[tslot].presence;
    const Transition tr = Transition::of(MotionSpec::spring_or_jump(ps.enter_duration, ps.enter_bounce));
    const float one[1] = {1.0f};
    move(tslot, prop::Presence, ValueKind::Presence, one, tr);
    set_state(mut(tslot), Entering);
    return;
  }
  Edges e = world_rect(sslot);
  const SceneNode& src = nodes_[sslot];
  std::array<float, 4> radii = src.base_radius;
  if (const auto& rs = src.props[prop::Radius]) {
    float v[4] = {}, w[4] = {};
    if (store.sample(rs->track, rs->version, v, w)) radii = {v[0], v[1], v[2], v[3]};
  }
  Color fill = src.base_fill;
  if (const auto& fs = src.props[prop::Fill]) {
    float v[4] = {}, w[4] = {};
    if (store.sample(fs->track, fs->version, v, w)) fill = value::from_oklab(v);
  }
  record(tslot, prop::Presence, store.jump1(target, prop::Presence, ValueKind::Presence, 1.0f));
  set_state(mut(tslot), Present);
  mut(tslot).look_a = kRestLook;
  note_rest_opacity(mut(tslot));
  // Moves the starting rect only; the destination stays the target's layout.
  e[0].value += dx;
  e[2].value += dx;
  e[1].value += dy;
  e[3].value += dy;
  start_travel(tslot, e, spec);

  // Radius and Fill each jump to the source's value first and then animate to the target's base
  // value, radius under x and fill under y.
  record(tslot, prop::Radius, store.jump4(target, prop::Radius, ValueKind::Length, radii));
  {
    Transition tr = spec.x;
    const auto goal = nodes_[tslot].base_radius;
    const std::uint32_t t = *store.find(target, prop::Radius);
    const bool started = store.animate(t, goal, tr);
    record(tslot, prop::Radius, TrackHandle{t, store.record(t).version, started});
  }
  record(tslot, prop::Fill, store.jump4(target, prop::Fill, ValueKind::Color, color::lanes_srgb(fill)));
  {
    Transition tr = spec.y;
    const auto goal = color::lanes_srgb(nodes_[tslot].base_fill);
    const std::uint32_t t = *store.find(target, prop::Fill);
    const bool started = store.animate(t, goal, tr);
    record(tslot, prop::Fill, TrackHandle{t, store.record(t).version, started});
  }
  touch(mut(tslot));
  push_trace(target, 11, spec.y.spec.duration());
  // Comes last because src refers to the source's record and is read above.
  remove(sslot);
}

}  // namespace kelp_motion
