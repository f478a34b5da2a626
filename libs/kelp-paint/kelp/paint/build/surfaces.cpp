/*
 * Turns a painted box into the records and instances the draw library takes: a video's surface
 * record, an effect slot or a material region. The functions keep no state of their own.
 * surface_record and material_region return a value, while push_effect appends to the caller's
 * instance stream, so its call order is the paint order.
 */
#include "kelp/paint/build/surfaces.h"

#include <bit>
#include <cmath>

namespace kelp::paint::build {

std::uint64_t surface_signature_term(std::uint64_t surface_id, std::uint64_t generation) {
  // The rotation by 32 swaps the halves of the id, so a small id and a small generation don't
  // overlap: 11 and 3 give 0x0000000B00000003. Multiplying by an odd constant and rotating are
  // both reversible, so for one surface two different generations never give the same term.
  return std::rotl((std::rotl(surface_id, 32) ^ generation) * 0x9E3779B97F4A7C15ull, 31);
}

namespace {

draw::SurfaceAlign surface_align(el::VideoAlign a) {
  switch (a) {
    case el::VideoAlign::Start:
      return draw::SurfaceAlign::Start;
    case el::VideoAlign::Centre:
      return draw::SurfaceAlign::Centre;
    case el::VideoAlign::End:
      break;
  }
  return draw::SurfaceAlign::End;
}

draw::SurfaceFit surface_fit(el::VideoFit f) {
  return f == el::VideoFit::Cover ? draw::SurfaceFit::Cover : draw::SurfaceFit::Contain;
}

}  // namespace

draw::SurfaceRecord surface_record(const el::VideoSource& video, const SurfaceBox& box, std::size_t position) {
  const auto& r = box.signed_radii;
  return {.node = box.rect,
          .radii = {r[0], r[1], r[2], r[3]},
          .clip = box.clip,
          .fade = draw::pack_clip_fade(box.fades, box.fade_origin, box.clip),
          .surface = video.surface,
          .natural_size = video.natural_size,
          .align_x = surface_align(video.align_x),
          .align_y = surface_align(video.align_y),
          .stream_position = static_cast<std::uint32_t>(position),
          .opacity = box.paint_opacity,
          .fill = surface_fit(video.fit)};
}

std::optional<std::size_t> push_effect(std::vector<draw::Instance>& out, const el::EffectSpec& effect,
                                       std::uint32_t spring_node, const SurfaceBox& box, float geometry_scale) {
  const auto& r = box.signed_radii;
  // The clip stands in for the fade origin here, whereas surface_record packs the fades with
  // box.fade_origin.
  const draw::EffectBox tpl{.rect = box.rect,
                              .radii = {r[0], r[1], r[2], r[3]},
                              .clip = box.clip,
                              .fade = draw::pack_clip_fade(box.fades, box.clip, box.clip)};
  const draw::Effect e{.strength = effect.value, .params = effect.params, .flag = effect.kind == el::EffectKind::Backdrop, .word = spring_node};
  return draw::push_effect_slot(out, e, tpl, geometry_scale, box.paint_opacity).slot_index;
}

std::optional<draw::MaterialRegion> material_region(const Vec4& rect, const std::array<float, 4>& radii,
                                                      std::uint64_t node, float opacity, std::uint8_t kind,
                                                      bool continuous) {
  // Written as a negated comparison so that a NaN opacity also gives no region.
  if (!(opacity > 0.001f)) return std::nullopt;
  float radius = 0;
  for (const float q : radii) radius = std::fmax(radius, std::fabs(q));
  // The largest corner stands for all four, limited to half the shorter side. The outer maximum
  // keeps a negative size from giving a negative radius.
  radius = std::fmax(std::fmin(radius, std::fmin(rect.z, rect.w) * 0.5f), 0.0f);
  return draw::MaterialRegion{
      .rect = rect, .node = node, .radius = radius, .opacity = opacity, .kind = kind, .continuous = continuous};
}

}  // namespace kelp::paint::build
