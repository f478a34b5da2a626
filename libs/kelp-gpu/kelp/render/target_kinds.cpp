#include "kelp/render/target_kinds.h"

#include <algorithm>

namespace kelp::render {

TargetKinds target_kinds(std::span<const KindRun> runs, std::span<const LayerInside> layers) {
  TargetKinds out;
  // The insides of the layers drawn straight into the frame are disjoint and in order;
  // a layer inside one of them draws into a layer target as its parent does, so the
  // walk passes over it.
  const auto outer = [](const LayerInside& l) { return !l.nested && l.first < l.end; };
  for (const LayerInside& l : layers) out.nested = out.nested || l.nested;
  std::size_t first = 0;
  for (const KindRun& r : runs) {
    if (r.kind < 0 || r.kind >= 32 || r.first >= r.end) continue;
    const std::uint32_t bit = 1u << r.kind;
    while (first < layers.size() && (!outer(layers[first]) || layers[first].end <= r.first)) ++first;
    std::uint32_t at = r.first;
    for (std::size_t u = first; u < layers.size(); ++u) {
      const LayerInside& l = layers[u];
      if (!outer(l)) continue;
      if (l.first >= r.end) break;
      if (l.first > at) out.frame |= bit;
      out.layers |= bit;
      at = std::max(at, l.end);
    }
    if (at < r.end) out.frame |= bit;
  }
  return out;
}

}  // namespace kelp::render
