#include "kelp/render/target_kinds.h"

#include <algorithm>
#include <vector>

namespace kelp::render {

TargetKinds target_kinds(std::span<const KindRun> runs, std::span<const LayerInside> layers) {
  TargetKinds out;
  // The insides of the layers drawn straight into the frame: disjoint and in order. A
  // layer inside one of them draws into a layer target as its parent does.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> outer;
  for (const LayerInside& l : layers) {
    if (l.nested) {
      out.nested = true;
    } else if (l.first < l.end) {
      outer.emplace_back(l.first, l.end);
    }
  }
  std::size_t first = 0;
  for (const KindRun& r : runs) {
    if (r.kind < 0 || r.kind >= 32 || r.first >= r.end) continue;
    const std::uint32_t bit = 1u << r.kind;
    while (first < outer.size() && outer[first].second <= r.first) ++first;
    std::uint32_t at = r.first;
    for (std::size_t u = first; u < outer.size() && outer[u].first < r.end; ++u) {
      if (outer[u].first > at) out.frame |= bit;
      out.layers |= bit;
      at = std::max(at, outer[u].second);
    }
    if (at < r.end) out.frame |= bit;
  }
  return out;
}

}  // namespace kelp::render
