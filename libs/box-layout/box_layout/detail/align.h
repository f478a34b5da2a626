#pragma once
// Distribution of free space along one axis by the alignment keywords.

#include <cstddef>
#include <cstdint>

#include "box_layout/style.h"

namespace box_layout::detail {

// Offset of the first item and the extra space between items for a content alignment
// keyword, over `count` items. Negative free space falls back as CSS says: distributed
// alignments become start (space-between) or center (space-around, space-evenly).
struct Distribution {
  float first = 0;
  float between = 0;
};

inline Distribution distribute(std::uint8_t keyword, float free, std::size_t count) {
  using namespace content_align;
  Distribution d;
  switch (keyword) {
    case end:
    case flex_end: d.first = free; break;
    case center: d.first = free / 2; break;
    case space_between:
      if (free > 0 && count > 1) d.between = free / static_cast<float>(count - 1);
      break;
    case space_around:
      if (free > 0 && count > 0) {
        d.between = free / static_cast<float>(count);
        d.first = d.between / 2;
      } else {
        d.first = free / 2;
      }
      break;
    case space_evenly:
      if (free > 0) {
        d.between = free / static_cast<float>(count + 1);
        d.first = d.between;
      } else {
        d.first = free / 2;
      }
      break;
    default: break;
  }
  return d;
}

// Offset of one item in a space of `free` extra room by an item alignment keyword.
inline float align_offset(std::uint8_t keyword, float free) {
  using namespace item_align;
  switch (keyword) {
    case end:
    case flex_end: return free;
    case center: return free / 2;
    default: return 0;
  }
}

}  // namespace box_layout::detail
