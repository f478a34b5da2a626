/*
 * Recounts the bytes from the surviving images, which also corrects a wrong running total; the
 * flags are cleared last because eviction reads them.
 */
#include "kelp/text/raster_cache.h"

#include "kelp/pixels/pixels.h"
#include "kelp/text/icon.h"

namespace kelp::text::raster_cache {

void sweep(ColorIconCache& cache) {
  if (cache.bytes > kBudget) {
    std::erase_if(cache.images, [](const auto& entry) { return !entry.second.used; });
    cache.bytes = 0;
    for (const auto& [key, entry] : cache.images) {
      // A used entry without an image survives.
      if (!entry.image) continue;
      const auto [w, h] = entry.image->size();
      cache.bytes += std::uint64_t{w} * h * 4;
    }
  }
  for (auto& [key, entry] : cache.images) entry.used = false;
}

}  // namespace kelp::text::raster_cache
