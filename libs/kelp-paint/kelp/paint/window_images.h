#pragma once
// The pictures one window draws: the sources of its image elements, read and decoded
// once off the frame's thread, the sizes of the pictures decoded, and the image atlas
// every drawn image is placed in (large pictures reduced off the frame's thread too),
// whose changed rows the renderer uploads. An element's
// picture is fitted as its fit mode says and centred in its box both ways; until it is
// decoded, and when it cannot be, the element is drawn without it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>

#include "kelp/el/paint.h"
#include "kelp/paint/atlas_images.h"
#include "kelp/paint/content.h"
#include "kelp/pixels/image_atlas.h"
#include "kelp/pixels/image_sizes.h"
#include "kelp/pixels/pixels.h"
#include "kelp/pixels/source_images.h"

namespace kelp::paint {

class WindowImages {
 public:
  WindowImages() = default;
  WindowImages(const WindowImages&) = delete;
  WindowImages& operator=(const WindowImages&) = delete;

  // Before anything of a frame is placed: the pictures decoded and the copies reduced
  // since the last frame are taken.
  void begin_frame() {
    bool arrived = sources_.take_answers();
    for (pixels::Reduction& r : sources_.take_reductions()) arrived = pixels::take_reduction(atlas_, std::move(r)) || arrived;
    if (arrived) ++arrivals_;
    atlas_.begin_frame();
  }
  // Called on a decoding thread when a picture's answer is ready (see
  // pixels::SourceImages::wake_with).
  // The pictures watched for changes (see watch) wake the window with it too.
  void wake_with(std::function<void()> waker) {
    picture_waker_ = std::make_shared<pixels::ChangeSignal::Waker>(waker);
    watched_.clear();  // their subscriptions hold the old waker
    sources_.wake_with(std::move(waker));
  }
  // A picture drawn that its owner may fill again on any thread (a text pill's): its next
  // change wakes the window, whose following frame draws it. Watched once per picture.
  void watch(const pixels::Pixels& picture);
  // How many frames took a newly decoded picture or reduced copy: what was drawn before
  // one arrived (a cached layer's texture) may hold the placeholder instead.
  std::uint64_t arrivals() const { return arrivals_; }
  // After the frame's content was painted: sources not drawn in it are forgotten, and
  // the sizes of pictures nobody drew or asked for.
  void end_frame() {
    sources_.end_frame();
    sizes_.end_frame();
  }

  // The picture of an element's image source as content painting reads it; none while
  // it is being decoded and when the source cannot be read or decoded.
  std::optional<ContentImage> image_of(const el::ImageSource& source);

  ImagePlacer& placer() { return placer_; }
  // The sizes of the pictures decoded so far, which image boxes take their ratio from.
  pixels::ImageSizes& sizes() { return sizes_; }
  pixels::ImageAtlas& atlas() { return atlas_; }
  pixels::SourceImages& sources() { return sources_; }

 private:
  pixels::SourceImages sources_;
  pixels::ImageSizes sizes_;
  pixels::ImageAtlas atlas_;
  AtlasImages placer_{atlas_, &sources_};
  std::uint64_t arrivals_ = 0;
  std::shared_ptr<pixels::ChangeSignal::Waker> picture_waker_;
  std::unordered_set<std::uint64_t> watched_;  // the change signals subscribed to
};

ImageFit content_fit(el::ImageFit fit);

}  // namespace kelp::paint
