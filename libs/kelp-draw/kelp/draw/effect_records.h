#pragma once
// Records the display-list build leaves beside the instance list for the renderer and
// the window host: native material regions, and the keys a cached layer's opening
// record carries to the renderer.

#include <cstdint>

#include "kelp/draw/instance.h"

namespace kelp::draw {

// A box whose material the window host may draw itself. Device pixels.
struct MaterialRegion {
  Vec4 rect;  // x, y, width, height
  std::uint64_t node = 0;
  float radius = 0;  // limited to half the shorter side
  float opacity = 1;
  std::uint8_t kind = 0;
  bool continuous = false;
  bool operator==(const MaterialRegion&) const = default;
};

// A 64-bit cache or content key carried in the four lanes of an instance field: four
// 16-bit quarters, lowest first, each as a whole f32 value.
inline Vec4 key_quarters(std::uint64_t key) {
  return {static_cast<float>(key & 0xFFFF), static_cast<float>((key >> 16) & 0xFFFF),
          static_cast<float>((key >> 32) & 0xFFFF), static_cast<float>(key >> 48)};
}
inline std::uint64_t key_of_quarters(const Vec4& v) {
  auto part = [](float f) { return static_cast<std::uint64_t>(static_cast<std::uint16_t>(f)); };
  return part(v.x) | (part(v.y) << 16) | (part(v.z) << 32) | (part(v.w) << 48);
}

}  // namespace kelp::draw
