#pragma once
// Icons: SVG markup rasterised by kelp's own subset parser into coverage masks in the
// atlas, and colour icons rendered through librsvg with the element's colour.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "kelp/pixels/pixels.h"
#include "kelp/text/atlas.h"
#include "kelp/text/style.h"

namespace kelp::text {

struct TextCx;

// Declared statically; its address is its identity.
struct IconSource {
  std::string_view markup;
  float size = 16;
};

namespace icon {

struct Empty {};
struct Failed {};
using Result = std::variant<Empty, AtlasSlot, Failed>;

Result rasterize(const IconSource& icon, std::uint32_t size, GlyphAtlas& atlas);
std::vector<std::uint8_t> parse_svg(const IconSource& icon, std::uint32_t size);
std::optional<std::string> attribute(std::string_view tag, std::string_view name);
std::vector<float> number_list(std::string_view text);

// 0: no fixed colour (a mask icon); 1: fixed colours only; 2: fixed colours and currentColor.
std::uint8_t classify(std::string_view markup);

}  // namespace icon

// The colour icon image cache of a text context, the text system's raster
// cache: bounded by bytes once per frame.
struct ColorIconCache {
  struct Key {
    const IconSource* icon;
    std::uint32_t size;
    std::string color;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  struct Entry {
    std::shared_ptr<const pixels::Pixels> image;  // none: nothing to draw
    bool used = false;  // set whenever the entry is used, cleared by the sweep
  };
  std::unordered_map<Key, Entry, KeyHash> images;
  std::unordered_map<const IconSource*, std::uint8_t> classes;
  std::uint64_t bytes = 0;  // what the images take, accounted as they are added

  // The frame's upkeep: the budget sweep (kelp/text/raster_cache.h).
  void frame_step();
};

// The RGBA image of a colour icon at a size in a tint; nothing for a mask icon.
std::shared_ptr<const pixels::Pixels> recolor_svg(ColorIconCache& cache, const IconSource& icon, std::uint32_t size,
                                             const Color& tint, bool one_color);

}  // namespace kelp::text
