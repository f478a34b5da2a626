/*
 * Appends layers, effect slots and backdrop blurs to one flat instance stream. A layer is an
 * opening instance, its content and a ScopeEnd. When a layer closes, end_layer_scope either
 * appends that end or, if plan_fold allows it, removes the opening and hands its opacity and
 * possibly its clip to the single item inside. Surfaces live in their own list and point into the
 * stream by position, and tags run parallel to it, so removing an instance has to adjust both.
 */
#include "kelp/draw/display_list.h"

#include <algorithm>
#include <cmath>

namespace kelp::draw {
namespace {

bool unclipped(const Vec4& clip, const UVec4& fade) { return clip == CLIP_UNBOUNDED && fade == UVec4{}; }

Vec4 scaled(const Vec4& v, float a) { return {v.x * a, v.y * a, v.z * a, v.w * a}; }

// Whether the scope at `index` may be folded, and the clip transfer it needs.
struct FoldPlan {
  bool fold = false;
  // The item takes over the layer's clip and fade. When false, a folded item keeps its own.
  bool move_clip = false;
};

FoldPlan plan_fold(const std::vector<Instance>& instances, const std::vector<SurfaceRecord>& surfaces,
                   std::size_t index, std::size_t surfaces_at_open) {
  const Instance& o = instances[index];
  const std::size_t n = instances.size() - index - 1;
  const std::size_t m = surfaces.size() - surfaces_at_open;
  // Two items have to be faded as a group: dimmed one by one, the lower would show through the
  // upper where they overlap. A surface counts like an instance.
  if (n + m > 1) return {};
  if (o.params.x != 0 || o.params.z != 0 || o.params.w != 0) return {};
  if (n + m == 1 && (o.radii != Vec4{} || o.border.y != 0)) return {};
  // Folding multiplies an item's fill and border, but an effect slot keeps the halves of its
  // effect word in `border`, which scaling would corrupt. At opacity 1 the scaling changes
  // nothing.
  if (n == 1 && kind_of(instances[index + 1]) == static_cast<int>(InstanceKind::EffectSlot) && o.fill.w != 1.0f) {
    return {};
  }
  bool plain = true;
  if (n == 1) plain = unclipped(instances[index + 1].clip, instances[index + 1].fade);
  if (m == 1) plain = unclipped(surfaces.back().clip, surfaces.back().fade);
  // An item has room for one clip, so either the item or the layer must be unclipped. A layer with
  // fade.w set, where push_backdrop_blur packs corner radii, does not pass its clip on.
  if (plain && o.fade.w == 0) return {.fold = true, .move_clip = true};
  if (unclipped(o.clip, o.fade)) return {.fold = true, .move_clip = false};
  return {};
}

}  // namespace

void end_layer_scope(std::vector<Instance>& instances, std::vector<SurfaceRecord>& surfaces,
                     std::vector<std::uint32_t>& instance_tags, std::size_t scope_index,
                     std::size_t surfaces_at_open) {
  const FoldPlan plan = plan_fold(instances, surfaces, scope_index, surfaces_at_open);
  // A copy, because push_back and erase below can invalidate a reference into the vector.
  const Instance o = instances[scope_index];
  if (!plan.fold) {
    Instance end{};
    end.params.y = static_cast<float>(InstanceKind::ScopeEnd);
    instances.push_back(end);
    // The end carries the tag of its opening. Tags that do not reach the opening are left alone.
    if (instance_tags.size() > scope_index) instance_tags.push_back(instance_tags[scope_index]);
    return;
  }
  const float alpha = o.fill.w;
  if (instances.size() > scope_index + 1) {
    Instance& inner = instances[scope_index + 1];
    if (plan.move_clip) {
      inner.clip = o.clip;
      inner.fade = o.fade;
    }
    inner.fill = scaled(inner.fill, alpha);
    inner.border = scaled(inner.border, alpha);
    if (kind_of(inner) == static_cast<int>(InstanceKind::Gradient)) {
      inner.uv = scaled(inner.uv, alpha);
      // params.w is scaled only for gradients and rects. Other kinds use it differently: a
      // backdrop blur keeps its scale there.
      inner.params.w *= alpha;
    } else if (kind_of(inner) == static_cast<int>(InstanceKind::Rect)) {
      inner.params.w *= alpha;
    }
  }
  if (surfaces.size() > surfaces_at_open) {
    SurfaceRecord& s = surfaces.back();
    if (plan.move_clip) {
      s.clip = o.clip;
      s.fade = o.fade;
    }
    s.opacity *= alpha;
    // The opening sat before this surface in the stream, so its removal moves the position back by
    // one.
    s.stream_position -= 1;
  }
  instances.erase(instances.begin() + static_cast<std::ptrdiff_t>(scope_index));
  if (instance_tags.size() > scope_index) {
    instance_tags.erase(instance_tags.begin() + static_cast<std::ptrdiff_t>(scope_index));
  }
}

// Below full opacity the slot is wrapped in a layer of its own. The returned index is set only in
// that case.
EffectSlot push_effect_slot(std::vector<Instance>& instances, const Effect& effect, const EffectBox& box, float amount,
                            float opacity) {
  // The effect word is split into 16-bit halves because a float holds integers exactly only up to
  // 2^24. A word of 0x00030005 is stored as 5 and 3.
  Instance slot{
      .rect = box.rect,
      .radii = box.radii,
      .fill = {0, 0, 0, 1},
      .border = {static_cast<float>(effect.word & 0xFFFFu), static_cast<float>(effect.word >> 16), 0, 0},
      .params = {effect.flag ? 1.0f : 0.0f, static_cast<float>(InstanceKind::EffectSlot), effect.strength * amount,
                 amount},
      .uv = {effect.params[0], effect.params[1], effect.params[2], effect.params[3]},
      .clip = box.clip,
      .fade = box.fade,
  };
  if (opacity >= 1.0f) {
    instances.push_back(slot);
    return {};
  }
  Instance layer{
      .rect = box.rect,
      .fill = {0, 0, 0, std::max(0.0f, opacity)},
      .params = {0, static_cast<float>(InstanceKind::Layer), 0, 0},
      .clip = box.clip,
      .fade = box.fade,
  };
  instances.push_back(layer);
  // The layer around the slot already applies the clip.
  slot.clip = CLIP_UNBOUNDED;
  instances.push_back(slot);
  Instance end{};
  end.params.y = static_cast<float>(InstanceKind::ScopeEnd);
  instances.push_back(end);
  // The slot sits between layer and end: starting from 4 instances there are now 7, and the slot
  // is at index 5.
  return {.wrapped = true, .slot_index = instances.size() - 2};
}

float push_backdrop_blur(std::vector<Instance>& instances, const BackdropShape& shape, const BackdropClip& clip,
                         const std::optional<OuterClip>& outer, float blur, float scale, float opacity) {
  Vec4 rect = clip.clip;
  bool rounded = false;
  if (outer) {
    // Clip rectangles hold two corners, so the intersection takes the larger minimum and the
    // smaller maximum. The shape's rect holds width and height in z and w instead.
    rect = Vec4{std::fmax(rect.x, outer->rect.x), std::fmax(rect.y, outer->rect.y), std::fmin(rect.z, outer->rect.z),
                std::fmin(rect.w, outer->rect.w)};
    // The outer corner radii apply only if the outer rectangle survives whole; a smaller
    // intersection no longer has its corners.
    rounded = rect == outer->rect;
  }
  UVec4 fade = pack_clip_fade(clip.fade_widths, clip.fade_origin, rect);
  fade.w = rounded ? pack_clip_radii(rect, outer->radii) : 0u;
  // A negative radius marks continuous corners, in the instance as well as in the returned value.
  const float sign = shape.continuous ? -1.0f : 1.0f;
  instances.push_back(Instance{
      .rect = shape.rect,
      .radii = {shape.radii[0] * sign, shape.radii[1] * sign, shape.radii[2] * sign, shape.radii[3] * sign},
      .fill = {0, 0, 0, opacity},
      .params = {blur * scale, static_cast<float>(InstanceKind::BackdropBlur), 0, scale},
      .clip = rect,
      .fade = fade,
  });
  const float largest = std::max({0.0f, shape.radii[0], shape.radii[1], shape.radii[2], shape.radii[3]});
  // The largest corner, capped at half the shorter side: a 40 by 20 shape with a largest radius of
  // 16 returns 10, or -10 when continuous.
  const float r = std::max(0.0f, std::min(std::min(shape.rect.z, shape.rect.w) * 0.5f, largest));
  return shape.continuous ? -r : r;
}

}  // namespace kelp::draw
