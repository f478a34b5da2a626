/*
 * Completes the instances a node has appended, from a given index to the end of the list, by
 * writing their fade words, text cut, rounded clip word and spring ids. finish_content runs the
 * steps, and clip_overflowing_text handles the glyphs of a line that may be too long. Later steps
 * overwrite or read what earlier ones wrote, so their order is fixed.
 */
#include "kelp/paint/build/content.h"

#include <cmath>

namespace kelp::paint::build {

void finish_content(draw::DisplayList& list, std::vector<std::uint32_t>& spring_ids, const Finishing& f) {
  auto& instances = list.instances;
  // A node that drew no instance has no fade words to pack.
  if (f.first_instance < instances.size()) {
    const draw::UVec4 words = draw::pack_clip_fade(f.clip.fades, f.clip.origin, f.clip.rect);
    for (std::size_t i = f.first_instance; i < instances.size(); ++i) instances[i].fade = words;
  }
  if (f.text) clip_overflowing_text(instances, f.first_instance, f.clip, *f.text);
  // This must follow both steps above: each assigns the whole fade word set, which would wipe `w`,
  // and the text step changes the glyph clips that the radii are packed against.
  if (f.pending_rounded_clip) {
    const auto& radii = f.pending_rounded_clip->radii;
    for (std::size_t i = f.first_instance; i < instances.size(); ++i) {
      instances[i].fade.w = draw::pack_clip_radii(instances[i].clip, radii);
    }
    const std::uint32_t w = draw::pack_clip_radii(f.clip.rect, radii);
    for (std::size_t i = f.first_surface; i < list.surfaces.size(); ++i) list.surfaces[i].fade.w = w;
  }
  // Growing the list keeps the ids of earlier instances and gives this node's id to the new ones.
  if (f.gpu_springs) spring_ids.resize(instances.size(), f.spring_node);
}

void clip_overflowing_text(std::vector<draw::Instance>& instances, std::size_t first_instance, const ClipSet& clip,
                           const TextOverflow& t) {
  if (!t.fade && !t.clip_trigger) return;
  if (first_instance >= instances.size()) return;  // no glyph was drawn
  const float s = t.scale, d = t.device_scale;
  const auto [pl, pt, pr, pb] = t.paddings;
  float left = t.box.x + s * pl * d, right = t.box.z - s * pr * d;
  const float top = t.box.y + s * pt * d, bottom = t.box.w - s * pb * d;
  const float span = (t.device_box.z - t.device_box.x) - s * pl * d - s * pr * d;
  const float room = std::isnan(span) ? right - left : std::fmax(right - left, span);
  // Either test is enough, in layout size or at the drawn scale, each with half a pixel of
  // tolerance. With width 100 and paddings of 10, a line of 80.4 fits because 80.4 <= 80 + 0.5.
  const bool fits =
      t.layout_width <= std::fmax(t.node_width - pl - pr, 0.0f) * d + 0.5f || t.layout_width * s <= s * 0.5f + room;
  ClipSet glyphs = clip;
  if (fits) {
    // Moves the clip edge out to the line's full width, so a line accepted by the tolerance does
    // not lose its last fraction of a pixel.
    right = nan_max(right, left + nan_max(span, t.layout_width * s));
  } else if (t.fade) {
    const float fade = std::fmin(t.font_size * t.fade_factor * s * d, std::fmax(right - left, 0.0f));
    if (fade != 0) {
      const std::size_t edge = t.end_aligned ? 0 : 2;
      const float current = std::fabs(glyphs.fades[edge]);
      const float inward = t.end_aligned ? left - glyphs.origin.x : glyphs.origin.z - right;
      // One edge holds one fade, so the text's fade replaces the node's only if the cut lies at
      // least the current fade length inside, or the new fade is at least as long. With a current
      // fade of 20, a cut 5 px inside and a new fade of 15 keep the node's fade.
      if (inward >= current || std::fabs(fade) >= current) {
        glyphs.fades[edge] = fade;
        (t.end_aligned ? glyphs.origin.x : glyphs.origin.z) = t.end_aligned ? left : right;
      }
    }
  }
  const Vec4 glyph_clip = intersect(clip.rect, {left, top, right, bottom});
  const draw::UVec4 words = draw::pack_clip_fade(glyphs.fades, glyphs.origin, glyph_clip);
  for (std::size_t i = first_instance; i < instances.size(); ++i) {
    if (draw::kind_of(instances[i]) != static_cast<int>(draw::InstanceKind::Glyph)) continue;
    instances[i].clip = glyph_clip;
    instances[i].fade = words;
  }
}

}  // namespace kelp::paint::build
