/*
 * Turns an element's image source into what content painting reads, noting the decoded size on the
 * way, and subscribes the window's waker to pictures that may change.
 */
#include "kelp/paint/window_images.h"

namespace kelp::paint {

ImageFit content_fit(el::ImageFit fit) {
  switch (fit) {
    case el::ImageFit::Cover:
      return ImageFit::cover;
    case el::ImageFit::Fill:
      return ImageFit::fill;
    case el::ImageFit::Contain:
      break;
  }
  return ImageFit::contain;
}

std::optional<ContentImage> WindowImages::image_of(const el::ImageSource& source) {
  std::shared_ptr<const pixels::Pixels> picture = sources_.load(source.source);
  if (!picture) return std::nullopt;
  const auto [width, height] = picture->size();
  sizes_.record(source.source, {width, height});
  return ContentImage{.pixels = std::move(picture),
                      .width = width,
                      .height = height,
                      .fit = content_fit(source.fit),
                      .alignment = image_alignment(false, ImageAlign::centre, ImageAlign::centre)};
}

void WindowImages::watch(const pixels::Pixels& picture) {
  if (!picture_waker_) return;
  pixels::ChangeSignal& signal = picture.signal();
  // The insert succeeds once per signal, so a picture drawn every frame is subscribed once. With
  // no waker nothing is noted, and a later call can still subscribe.
  if (watched_.insert(signal.id()).second) signal.subscribe(picture_waker_);
}

}  // namespace kelp::paint
