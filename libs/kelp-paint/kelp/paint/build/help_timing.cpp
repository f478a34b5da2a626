/*
 * Turns the pointer's position into a due help bubble over successive frames. Each call to
 * help_step asks candidate what the pointer rests on, compares that with the target kept in
 * HelpState, and restarts the delay only when they differ. It then returns the due target or
 * inserts a wake-up for the moment the delay ends. HelpState must persist between calls, since the
 * start time, the pending wake-up and the dismissal live there.
 */
#include "kelp/paint/build/help_timing.h"

#include <algorithm>
#include <cmath>
#include <compare>

#include "kelp/commit/flat_node.h"

namespace kelp::paint::build {

namespace {

bool contains(const HelpTiming& t, commit::NodeId id, const Vec4& r, float x, float y) {
  // The rectangle holds two corners, and its right and bottom edges are outside, so adjoining
  // rectangles never both match.
  if (t.turned && t.keyed_contains) return t.keyed_contains(id, r, x, y);
  return r.x <= x && x < r.z && r.y <= y && y < r.w;
}

std::optional<HelpTarget> candidate(const HelpState& state, const Regions& regions, const HelpLookup& lookup,
                                    const PointerState& pointer, const HelpTiming& t) {
  if (!pointer.position || pointer.primary_pressed || pointer.secondary_pressed) return std::nullopt;
  const auto [px, py] = *pointer.position;
  // Written as a negated conjunction so that a NaN coordinate is rejected too.
  if (!(px >= 0 && px < t.window_w && py >= 0 && py < t.window_h)) return std::nullopt;
  // A held hover keeps the current target without consulting the regions, for as long as its key
  // path is visible.
  if (pointer.hover_held) {
    if (state.target.kind == HelpTargetKind::None || !t.find_visible || !t.find_visible(state.target.key_path)) {
      return std::nullopt;
    }
    return state.target;
  }
  const auto g = std::find_if(regions.help.rbegin(), regions.help.rend(),
                              [&](const HelpRegion& r) { return contains(t, r.node, r.rect, px, py); });
  if (g == regions.help.rend()) return std::nullopt;
  const auto n = lookup.find(g->node);
  if (!n || lookup.excluded(*n)) return std::nullopt;
  // Only hits at or after hits_before can cover the region: with hits_before 3 and five hits,
  // indices 4 and 3 count and reaching 2 ends the search. The last containing hit alone decides.
  for (std::size_t h = regions.hits.size(); h-- > 0;) {
    const HitRegion& hit = regions.hits[h];
    if (!contains(t, hit.node, hit.rect, px, py)) continue;
    if (h < g->hits_before) break;
    const auto k = lookup.find(hit.node);
    if (k && !is_self_or_ancestor(lookup.nodes, *k, *n)) return std::nullopt;
    break;
  }
  return HelpTarget{.kind = g->kind == HelpKind::Link ? HelpTargetKind::Link : HelpTargetKind::Element,
                    .sub_index = g->sub_index,
                    .key_path = lookup.nodes[*n].key_path};
}

bool same_target(const HelpTarget& a, const HelpTarget& b) {
  if (a.kind == HelpTargetKind::None || b.kind == HelpTargetKind::None) return a.kind == b.kind;
  return a.key_path == b.key_path && a.kind == b.kind && (a.kind == HelpTargetKind::Element || a.sub_index == b.sub_index);
}

}  // namespace

void insert_wake(std::vector<double>& wakes, double t) {
  // strong_order also orders NaN and puts -0 before +0, so the search keeps a consistent order for
  // any double.
  const auto cmp = [](double a, double b) { return std::strong_order(a, b) < 0; };
  const auto it = std::lower_bound(wakes.begin(), wakes.end(), t, cmp);
  if (it != wakes.end() && std::strong_order(*it, t) == 0) return;
  wakes.insert(it, t);
}

std::optional<DueHelp> help_step(HelpState& state, const Regions& regions, const HelpLookup& lookup,
                                 const PointerState& pointer, const HelpTiming& t, std::vector<double>& wakes) {
  const HelpTarget next = candidate(state, regions, lookup, pointer, t).value_or(HelpTarget{});
  if (!same_target(next, state.target)) {
    // Must run before the reset below, while `shown` still tells of an earlier frame.
    if (state.shown) state.last_hidden = t.now;
    double since = t.now;
    // Backdating makes the new target due at once: with delay 0.5 and grace 0.3, hidden at 10.0
    // and retargeted at 10.2, since is 9.7 and due is 10.2.
    if (t.grace > 0 && state.last_hidden && t.now - *state.last_hidden <= t.grace) since = t.now - t.delay;
    state.target = next;
    state.target.since = since;
    state.pending_wake.reset();
    state.dismissed = false;
  }
  state.shown.reset();
  if (state.target.kind == HelpTargetKind::None || state.dismissed) return std::nullopt;
  const double due = state.target.since + t.delay;
  // The wake-up is rounded to nanoseconds and may land just before `due`; without the tolerance
  // that frame would show nothing, and no second wake-up would be inserted.
  if (due <= t.now + 1e-6) {
    const auto n = t.find_visible ? t.find_visible(state.target.key_path) : std::nullopt;
    if (!n) return std::nullopt;
    return DueHelp{.node = *n,
                   .kind = state.target.kind == HelpTargetKind::Link ? HelpKind::Link : HelpKind::Element,
                   .sub_index = state.target.sub_index};
  }
  // An unchanged due time inserts its wake-up once, however many frames pass meanwhile.
  if (state.pending_wake != due) {
    state.pending_wake = due;
    insert_wake(wakes, t.now + std::round((due - t.now) * 1e9) / 1e9);
  }
  return std::nullopt;
}

}  // namespace kelp::paint::build
