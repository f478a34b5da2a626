/*
 * Places a node in its turn layer and moves its clip from the paint state to that layer. turn_node
 * looks up or adds the layer, opens its scopes and returns the node's bounds as the window sees
 * them. The layer table it fills is read later by turned_bounds, and record_turned_hit keeps the
 * separate per-node table. Layer ids are one-based, with 0 for none, so an id equal to the table's
 * size is still valid.
 */
#include "kelp/paint/build/turns.h"

#include <cmath>

#include "base/fatal.h"

namespace kelp::paint::build {

namespace {

void unbound(ClipSet& c) { c = ClipSet{}; }

// Together with take_clip_state this carries the clip to the turn code and back. A pending rounded
// clip travels as the optional corner, and its absence on return clears the pending one.
runtime::turn::ClipState clip_state_of(const PaintState& st) {
  runtime::turn::ClipState c{.clip = st.clip.rect, .fade_widths = st.clip.fades, .fade_rect = st.clip.origin};
  if (st.pending_rounded_clip) {
    c.corner = runtime::turn::CornerClip{st.pending_rounded_clip->rect, st.pending_rounded_clip->radii};
  }
  return c;
}

void take_clip_state(PaintState& st, const runtime::turn::ClipState& c) {
  st.clip.rect = c.clip;
  st.clip.fades = c.fade_widths;
  st.clip.origin = c.fade_rect;
  if (c.corner) {
    st.pending_rounded_clip = RoundedClip{c.corner->rect, c.corner->radii};
  } else {
    st.pending_rounded_clip.reset();
  }
}

}  // namespace

TurnOutcome turn_node(Stream& out, LayerScopeStack& stack, TurnTables& turns, PaintState& st, const TurnInputs& in) {
  // A flying node counts as unturned here, whatever its rotation.
  const bool turned = runtime::turn::is_turned(in.rotation) && !in.flying;
  // The far edges never fall below the near ones: x0 = 50 and x1 = 40 give an empty span at 50
  // rather than a negative width.
  const Vec4 corner_max{nan_max(in.device_rect.z, in.device_rect.x), nan_max(in.device_rect.w, in.device_rect.y), 0, 0};
  const Vec4 device{in.device_rect.x, in.device_rect.y, corner_max.x, corner_max.y};
  if (!turned && st.turn_layer == 0) return {.turn_ref = 0, .bounds = device, .turned = false};
  const Vec4 size{nan_max(in.snapped.z - in.snapped.x, 0.0f), nan_max(in.snapped.w - in.snapped.y, 0.0f), 0, 0};
  // This must be gathered before the state's clips are unbound further down, since the layer's
  // clip is worked out from it.
  Vec4 clip = intersect(st.child_clip.rect, st.clip.rect);
  if (st.pending_rounded_clip) clip = intersect(clip, st.pending_rounded_clip->rect);
  const Vec4 rect{in.snapped.x, in.snapped.y, size.x, size.y};
  if (st.turn_layer > turns.layers.size()) base::fatal("turn layer id outside the turn list");
  const runtime::turn::TurnedRect tr = runtime::turn::turned_rect(
      turns.layers, st.turn_layer, turned, {.rect = rect, .pivot_x = in.pivot[0], .pivot_y = in.pivot[1], .clip = clip},
      in.rotation);
  const std::uint32_t ref = tr.layer ? tr.index : 0;
  if (turned) {
    if (!st.culled) {
      runtime::turn::ClipState c = clip_state_of(st);
      // TurnTables::clear leaves this scratch list alone, so it is emptied here. Old entries would
      // otherwise be pushed as scopes again.
      turns.owners.clear();
      runtime::turn::paint_turned(out.list.instances, turns.owners, static_cast<std::uint32_t>(in.owner),
                                  static_cast<std::uint32_t>(stack.size()), rect,
                                  {.angle = in.rotation, .pivot_x = in.pivot[0], .pivot_y = in.pivot[1]}, c);
      for (const auto& o : turns.owners) {
        stack.push({.owner = in.owner, .composite = o.instance, .surfaces = out.list.surfaces.size()});
      }
      take_clip_state(st, c);
    } else {
      // A culled node opens no scope, but its clips are dropped just the same. Its layer was
      // already looked up above, so the returned reference still holds.
      unbound(st.clip);
      st.pending_rounded_clip.reset();
    }
    // Descendants are laid out in the unturned space, where the clip handed down from outside no
    // longer fits. The layer holds that clip instead.
    unbound(st.child_clip);
  }
  if (!tr.layer) return {.turn_ref = ref, .bounds = device, .turned = turned};
  return {.turn_ref = ref,
          .bounds = runtime::turn::map_bounds(tr.layer->transform, device),
          .layer_clip = tr.layer->clip,
          .turned = turned};
}

Vec4 turned_bounds(const TurnTables& turns, std::uint32_t layer, const Vec4& rect, float device_scale) {
  // The scale test also turns away NaN, and keeps the divisions below from dividing by zero.
  if (layer == 0 || layer > turns.layers.size() || !(device_scale > 0)) return rect;
  const runtime::TurnedLayer& l = turns.layers[layer - 1];
  const float s = device_scale;
  // The layers are in device pixels, so the rectangle is scaled up, mapped, clipped and scaled
  // back: at scale 2, {10, 20, 30, 40} is mapped as {20, 40, 60, 80}.
  const Vec4 window =
      runtime::turn::intersect(l.clip, runtime::turn::map_bounds(l.transform, {rect.x * s, rect.y * s, rect.z * s, rect.w * s}));
  return {window.x / s, window.y / s, window.z / s, window.w / s};
}

void record_turned_hit(TurnTables& turns, std::size_t node_count, std::size_t index, const TurnedHit& hit) {
  // The first record sizes the table for all nodes, so an empty table means none was recorded.
  // Later calls ignore node_count, and a second record for a node replaces the first.
  if (turns.hits.empty()) turns.hits.assign(node_count, TurnedHit{});
  if (index >= turns.hits.size()) base::fatal("node index outside the turned-hit table");
  turns.hits[index] = hit;
}

}  // namespace kelp::paint::build
