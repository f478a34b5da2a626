#pragma once
// The pixel sizes of a window's image sources, as far as they are known: an element
// names its picture only by an address, so its size is learnt when painting decodes the
// picture. The commit reads the sizes to give image boxes their pictures' aspect ratio,
// and the frame's aspect watch to notice when a ratio becomes known or changes. A size
// that nobody recorded or read for a whole frame is forgotten, like the pictures.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kelp::pixels {

// Width and height in pixels, as `Pixels::size` gives them.
using PictureSize = std::pair<std::uint32_t, std::uint32_t>;

// Width over height; 0 when either side is 0.
float aspect_ratio(PictureSize size);

class ImageSizes {
 public:
  // Remembers the size of `source`'s decoded picture.
  void record(std::string_view source, PictureSize size);
  // The size of `source`'s picture; none while no picture of it was decoded.
  std::optional<PictureSize> find(std::string_view source);
  // The aspect ratio of `source`'s picture; 0 while its size is unknown.
  float aspect_of(std::string_view source);

  // Whether a size was learnt or changed since the last call.
  bool take_changed() { return std::exchange(changed_, false); }
  // Sizes neither recorded nor read since the last call are forgotten.
  void end_frame();
  std::size_t size() const { return known_.size(); }

 private:
  struct Known {
    PictureSize size;
    bool used = true;
  };
  std::map<std::string, Known, std::less<>> known_;  // looked up by borrowed addresses
  bool changed_ = false;
};

}  // namespace kelp::pixels
