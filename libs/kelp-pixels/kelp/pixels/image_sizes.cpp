/*
 * Keeps one entry per source, holding its last size and a mark that recording or reading sets;
 * end_frame drops the unmarked entries and clears the marks of the rest, so it belongs after a
 * frame's uses.
 */
#include "kelp/pixels/image_sizes.h"

namespace kelp::pixels {

float aspect_ratio(PictureSize size) {
  const auto [width, height] = size;
  if (width == 0 || height == 0) return 0.0f;
  return static_cast<float>(width) / static_cast<float>(height);
}

void ImageSizes::record(std::string_view source, PictureSize size) {
  if (auto at = known_.find(source); at != known_.end()) {
    // Marked before the early return, so recording an unchanged size still keeps the entry alive.
    at->second.used = true;
    if (at->second.size == size) return;
    at->second.size = size;
  } else {
    known_.emplace(std::string(source), Known{.size = size});
  }
  changed_ = true;
}

std::optional<PictureSize> ImageSizes::find(std::string_view source) {
  const auto at = known_.find(source);
  if (at == known_.end()) return std::nullopt;
  at->second.used = true;
  return at->second.size;
}

float ImageSizes::aspect_of(std::string_view source) {
  const std::optional<PictureSize> size = find(source);
  return size ? aspect_ratio(*size) : 0.0f;
}

void ImageSizes::end_frame() {
  // Erased before the marks are cleared; the other way round every entry would go.
  std::erase_if(known_, [](const auto& kv) { return !kv.second.used; });
  for (auto& [source, known] : known_) known.used = false;
}

}  // namespace kelp::pixels
