#pragma once
// The pictures of image elements, read from their sources: a source is a local file,
// named by its path or by a file: address, holding a PNG or JPEG image. Each source is
// read and decoded once; a source that cannot be read or decoded is remembered as
// absent, so that painting does not retry it every frame.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kelp/pixels/pixels.h"

namespace kelp::pixels {

// The file a source names: the path of a file: address (percent escapes decoded), or
// the source itself when it has no scheme; none for any other address.
std::optional<std::string> source_path(std::string_view source);

// A PNG or JPEG image as a shared picture; pictures wider or taller than `largest_image`
// are refused from their header, before any pixel is decoded.
std::expected<Pixels, std::string> decode_picture(std::span<const std::uint8_t> bytes);

class SourceImages {
 public:
  // The picture of `source`; none when it cannot be read or decoded.
  std::shared_ptr<const Pixels> load(std::string_view source);
  // Sources not loaded since the last call are forgotten.
  void end_frame();
  std::size_t size() const { return loaded_.size(); }

 private:
  struct Loaded {
    std::shared_ptr<const Pixels> picture;
    bool used = true;
  };
  std::unordered_map<std::string, Loaded> loaded_;
};

}  // namespace kelp::pixels
