#pragma once
// One drawing record of the display list: eight four-lane vectors, 128 bytes, read by
// the GPU as a per-instance vertex buffer, so the layout is fixed bit for bit.

#include <array>
#include <cstdint>

namespace kelp::draw {

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  friend bool operator==(const Vec4&, const Vec4&) = default;
};

struct UVec4 {
  std::uint32_t x = 0, y = 0, z = 0, w = 0;
  friend bool operator==(const UVec4&, const UVec4&) = default;
};

// Kinds carried in params.y.
enum class InstanceKind : std::uint32_t {
  Rect = 0,
  Shadow = 1,
  Glyph = 2,
  InsetShadow = 3,
  Gradient = 4,
  Stroke = 5,
  Triangle = 6,
  Image = 7,
  Layer = 8,
  ScopeEnd = 9,
  DashedBorder = 10,
  GradientStop = 11,
  EffectSlot = 12,
  BackdropBlur = 13,
};

struct Instance {
  Vec4 rect;    // origin x, origin y, width, height (device pixels)
  Vec4 radii;   // top-left, top-right, bottom-right, bottom-left; negative = continuous
  Vec4 fill;    // premultiplied linear RGBA
  Vec4 border;  // premultiplied linear RGBA
  Vec4 params;  // x: border width / per kind, y: kind, z and w per kind
  Vec4 uv;      // per kind
  Vec4 clip;    // x0, y0, x1, y1
  UVec4 fade;   // half-float edge fades, offset bytes, clip radius word
  friend bool operator==(const Instance&, const Instance&) = default;
};

static_assert(sizeof(Instance) == 128, "an instance is 128 bytes");

// No clip at all.
inline constexpr Vec4 CLIP_UNBOUNDED{-1e6f, -1e6f, 1e6f, 1e6f};

// The clip radius word (fade.w) of a clip rectangle (x0, y0, x1, y1) with corner radii
// top-left, top-right, bottom-right, bottom-left: 0, one f32 radius, or four packed counts.
std::uint32_t pack_clip_radii(const Vec4& clip, const std::array<float, 4>& radii);

// The fade words of a soft-edged clip: widths left, top, right, bottom; the rectangle the
// ramps start from and the hard clip rectangle (both x0, y0, x1, y1). fade.w stays 0.
UVec4 pack_clip_fade(const std::array<float, 4>& widths, const Vec4& origin, const Vec4& clip);

}  // namespace kelp::draw
