#pragma once
// The image atlas: CPU-side RGBA8 pages into which paint packs every drawn
// image on shelves, remembering which rows changed so that the renderer
// uploads only those. Images not drawn in the last frame give up their place;
// emptied pages larger than the standard size give their memory back.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kelp/pixels/pixels.h"

namespace kelp::pixels {

inline constexpr std::uint32_t standard_page = 1024;
inline constexpr std::uint32_t largest_image = 8192;

struct AtlasPage {
  std::vector<std::uint8_t> rgba;  // empty once the page's memory was released
  bool dirty = false;
  std::pair<std::uint32_t, std::uint32_t> dirty_rows{0, 0};  // first, end (exclusive)
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t shelf_x = 0;
  std::uint32_t shelf_y = 0;
  std::uint32_t shelf_height = 0;
  bool used_last_frame = false;
  bool used_this_frame = false;
};

struct AtlasEntry {
  std::size_t page = 0;
  std::uint64_t version = 0;  // the picture's version last copied in
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct AtlasPlacement {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t page = 0;
  bool operator==(const AtlasPlacement&) const = default;
};

// A reduced copy of a picture, made for the display size it is drawn at.
struct DetailLevel {
  std::uint64_t version = 0;  // the picture's version it was made from
  Pixels pixels;
  bool used_this_frame = false;
  std::uint64_t asked = 0;  // the picture's version last asked of a reducer; 0: none
};

class ImageAtlas {
 public:
  // None for an empty image or one larger than 8192 on a side.
  std::optional<AtlasPlacement> place(const Pixels& image);
  // Once per frame, before anything is placed.
  void begin_frame();

  std::vector<AtlasPage> pages;
  std::unordered_map<std::uint64_t, AtlasEntry> entries;
  // Reduced copies by (picture id, level); those not drawn in a frame are dropped.
  std::map<std::pair<std::uint64_t, std::uint32_t>, DetailLevel> levels;

 private:
  AtlasEntry find_place(std::uint32_t w, std::uint32_t h);
};

}  // namespace kelp::pixels
