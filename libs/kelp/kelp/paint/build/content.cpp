/*
 * Stamps fade and rounded-clip words on what a node has just pushed, so it must run before the
 * next node pushes its own.
 */
#include "kelp/paint/build/content.h"

namespace kelp::paint {

void finish_content(render::DisplayList& list, std::vector<std::uint32_t>& spring_ids, const Finishing& f) {
  auto& instances = list.instances;
  const render::UVec4 words = render::pack_clip_fade(f.clip.fades, f.clip.origin, f.clip.rect);
  for (std::size_t i = f.first_instance; i < instances.size(); ++i) instances[i].fade = words;
  if (f.pending_rounded_clip) {
    // Follows the fade loop, which would overwrite w. Instances pack the radii against their own
    // clip, surfaces against the node's.
    const auto& radii = f.pending_rounded_clip->radii;
    for (std::size_t i = f.first_instance; i < instances.size(); ++i) {
      instances[i].fade.w = render::pack_clip_radii(instances[i].clip, radii);
    }
    const std::uint32_t w = render::pack_clip_radii(f.clip.rect, radii);
    for (std::size_t i = f.first_surface; i < list.surfaces.size(); ++i) list.surfaces[i].fade.w = w;
  }
  if (f.gpu_springs) spring_ids.resize(instances.size(), f.spring_node);
}

}  // namespace kelp::paint
