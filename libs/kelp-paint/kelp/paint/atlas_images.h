#pragma once
// Content painting's image placer over the window's image atlas: every image a frame
// draws (decorations' pictures, multi-colour icons, pill images) is placed through
// `pixels::resample`, at a level of detail suited to its display size.

#include <optional>

#include "kelp/paint/content.h"
#include "kelp/pixels/image_atlas.h"

namespace kelp::paint {

class AtlasImages final : public ImagePlacer {
 public:
  explicit AtlasImages(pixels::ImageAtlas& atlas) : atlas_(atlas) {}
  std::optional<Placement> place(const ContentImage& image, float width, float height) override;

 private:
  pixels::ImageAtlas& atlas_;
};

}  // namespace kelp::paint
