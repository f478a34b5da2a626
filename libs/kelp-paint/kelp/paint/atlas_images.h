#pragma once
// Content painting's image placer over the window's image atlas: every image a frame
// draws (decorations' pictures, multi-colour icons, pill images) is placed through
// `pixels::resample`, at a level of detail suited to its display size.

#include <optional>

#include "kelp/paint/content.h"
#include "kelp/pixels/image_atlas.h"
#include "kelp/pixels/resample.h"

namespace kelp::paint {

class AtlasImages final : public ImagePlacer {
 public:
  // `reducer`: where large pictures are reduced off the frame's thread; none: in it.
  explicit AtlasImages(pixels::ImageAtlas& atlas, pixels::Reducer* reducer = nullptr)
      : atlas_(atlas), reducer_(reducer) {}
  std::optional<Placement> place(const ContentImage& image, float width, float height) override;

 private:
  pixels::ImageAtlas& atlas_;
  pixels::Reducer* reducer_;
};

}  // namespace kelp::paint
