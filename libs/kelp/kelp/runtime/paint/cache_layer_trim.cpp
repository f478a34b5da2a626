// The retained layers after an apply: all of them go when no node is a cache
// root any more, otherwise those whose node left the scene.

#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime::paint {
namespace {

template <typename Map>
void keep_scene_nodes(Map& map, const kelp_motion::Scene* scene, bool any_cached) {
  if (!any_cached || !scene) {
    map.clear();
    return;
  }
  std::erase_if(map, [&](const auto& e) { return !scene->slot_of(e.first).has_value(); });
}

}  // namespace

void PaintRoad::trim_cache_layers(runtime::Runtime& rt, bool any_cached) {
  const kelp_motion::Scene* scene = rt.motion.get();
  keep_scene_nodes(window_.feed().cache(), scene, any_cached);
  keep_scene_nodes(resources_ ? resources_->retained_layers : window_.feed().own_retained(), scene, any_cached);
}

}  // namespace kelp::runtime::paint
