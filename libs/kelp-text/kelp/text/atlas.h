#pragma once
// The per-thread single-channel atlas of glyph and icon masks: 2048 x 2048 pages, shelf
// packing with a one-pixel zero gap, page reuse, frame-end trim and dirty row ranges.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <variant>
#include <vector>

#include "kelp/text/hash.h"

namespace kelp::text {

inline constexpr std::uint32_t page_side = 2048;
inline constexpr std::uint32_t max_rect_side = 2046;
inline constexpr std::size_t max_pages = 8;

struct GlyphKey {
  std::uint64_t font_key = 0;
  std::uint32_t font_index = 0;
  std::uint32_t glyph_id = 0;
  std::uint32_t ppem_bits = 0;
  std::uint64_t instance_key = 0;
  std::uint8_t offset_x = 0;
  std::uint8_t offset_y = 0;
  std::uint32_t darken_bits = 0;
  std::uint8_t raster_flags = 0;
  std::uint8_t oblique = 0;
  friend bool operator==(const GlyphKey&, const GlyphKey&) = default;
  std::uint64_t hash() const {
    std::uint64_t h = 0;
    for (std::uint64_t f : {font_key, std::uint64_t(font_index), std::uint64_t(glyph_id), std::uint64_t(ppem_bits),
                            instance_key, std::uint64_t(offset_x), std::uint64_t(offset_y), std::uint64_t(darken_bits),
                            std::uint64_t(raster_flags), std::uint64_t(oblique)}) {
      h = fx_step(h, f);
    }
    return h;
  }
};

struct IconKey {
  const void* icon = nullptr;  // identity of the icon declaration
  std::uint32_t size = 0;
  friend bool operator==(const IconKey&, const IconKey&) = default;
};

struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& k) const { return k.hash(); }
};
struct IconKeyHash {
  std::size_t operator()(const IconKey& k) const {
    return fx_step(fx_step(0, reinterpret_cast<std::uintptr_t>(k.icon)), k.size);
  }
};

struct AtlasSlot {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  std::int32_t left = 0, top = 0;
  std::uint16_t page = 0;
  friend bool operator==(const AtlasSlot&, const AtlasSlot&) = default;
};

// A slot, or the remembered fact that there is nothing to draw.
struct NoImage {
  friend bool operator==(const NoImage&, const NoImage&) = default;
};
using SlotEntry = std::variant<AtlasSlot, NoImage>;

struct RowRange {
  std::uint32_t first = 0, end = 0;
  friend bool operator==(const RowRange&, const RowRange&) = default;
};

struct AtlasPage {
  // Rows from the top, zero-filled, growing with the rows masks reach: a context that
  // draws no text holds none.
  std::vector<std::uint8_t> pixels;
  // Rows [0, written_end) are all that masks ever wrote; the rows after them hold zeros
  // and no slot.
  std::uint32_t written_end = 0;
  std::uint64_t generation = 0;
  std::uint32_t cursor_x = 1;
  std::uint32_t shelf_y = 1;
  std::uint32_t shelf_height = 0;
  std::uint32_t frame_area = 0;
  bool used_last_frame = false;
  bool used_this_frame = false;
  bool full = false;
  std::optional<RowRange> dirty_rows;

  bool empty() const { return cursor_x <= 1 && shelf_y <= 1 && shelf_height == 0; }
};

// The pages a stretch of painting drew from, and the area it drew from each: drawing the
// very same again in a later frame marks the pages just as painting it afresh would.
struct AtlasUse {
  std::uint32_t pages = 0;  // bit i: page i
  std::array<std::uint32_t, max_pages> area{};
  friend bool operator==(const AtlasUse&, const AtlasUse&) = default;
};

class GlyphAtlas {
 public:
  GlyphAtlas();

  std::size_t page_count() const { return 1 + more_.size(); }
  AtlasPage& page(std::size_t i) { return i == 0 ? first_ : *more_[i - 1]; }
  const AtlasPage& page(std::size_t i) const { return i == 0 ? first_ : *more_[i - 1]; }

  void touch(const AtlasSlot& slot);
  // Marks the pages of `use` as drawn from in this frame, each with its area.
  void touch_again(const AtlasUse& use);
  // Changes whenever a page is reset and differs between atlases: a slot handed out at
  // another epoch may no longer hold its mask.
  std::uint64_t epoch() const { return epoch_; }

  std::unordered_map<GlyphKey, SlotEntry, GlyphKeyHash> glyph_slots;
  std::unordered_map<IconKey, SlotEntry, IconKeyHash> icon_slots;
  std::uint64_t resets = 0;
  std::uint64_t allocations = 0;
  std::uint64_t generation_counter = 1;
  // While set, every touch is added to it.
  AtlasUse* recording = nullptr;

 private:
  // Marks page `i` used this frame with `area` more of it drawn from, and records it.
  void use_page(std::size_t i, std::uint64_t area);
  friend std::optional<AtlasSlot> allocate_impl(GlyphAtlas&, std::uint32_t, std::uint32_t,
                                                std::span<const std::uint8_t>, std::int32_t, std::int32_t);
  friend void trim_impl(GlyphAtlas&, std::uint32_t);
  void reset_page(std::size_t i);

  AtlasPage first_;
  std::vector<std::unique_ptr<AtlasPage>> more_;
  std::uint64_t epoch_ = 0;
};

namespace atlas {

// Places a width x height mask (row-major, stride width) and returns its slot.
std::optional<AtlasSlot> allocate(GlyphAtlas& atlas, std::uint32_t width, std::uint32_t height,
                                  std::span<const std::uint8_t> mask, std::int32_t left, std::int32_t top);

// The frame-end policy; bit i of `retained_pages` keeps page i (bit 31: every page from 31).
void trim(GlyphAtlas& atlas, std::uint32_t retained_pages);

}  // namespace atlas
}  // namespace kelp::text
