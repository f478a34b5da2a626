/*
 * Places a picture in the image atlas for its display size and returns the atlas position as
 * floats.
 */
#include "kelp/paint/atlas_images.h"

#include "kelp/pixels/resample.h"

namespace kelp::paint {

std::optional<ImagePlacer::Placement> AtlasImages::place(const ContentImage& image, float width, float height) {
  // An image without pixels gets no placement, just as when resample returns nothing, so callers
  // must handle an empty result.
  if (!image.pixels) return std::nullopt;
  const std::optional<pixels::Resampled> r = pixels::resample(atlas_, *image.pixels, width, height, reducer_);
  if (!r) return std::nullopt;
  const pixels::AtlasPlacement& at = r->at;
  return Placement{.page = static_cast<float>(at.page),
                   .premultiplied = r->premultiplied,
                   .texels = {static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.width),
                              static_cast<float>(at.height)}};
}

}  // namespace kelp::paint
