#pragma once
// The frame's display list as the paint side leaves it for the renderer, and the small
// writers that close layer scopes and append effect slots and backdrop-blur records.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "kelp/draw/instance.h"

namespace kelp::draw {

class NativeSurface;

// How a surface's frame is scaled into its box: whole inside it, or covering it.
enum class SurfaceFit : std::uint8_t { Contain = 0, Cover = 1 };
// Where the frame sits along one axis of its box when it does not fill it.
enum class SurfaceAlign : std::uint8_t { Start = 0, Centre = 1, End = 2 };

// One native (video) surface placed in the stream.
struct SurfaceRecord {
  Vec4 node;   // x, y, width, height
  Vec4 radii;  // top-left, top-right, bottom-right, bottom-left
  Vec4 clip;   // x0, y0, x1, y1
  UVec4 fade;
  std::shared_ptr<NativeSurface> surface;
  std::uint8_t natural_size = 0;  // bit 0: one texel per device pixel
  SurfaceAlign align_x = SurfaceAlign::Start;
  SurfaceAlign align_y = SurfaceAlign::Start;
  std::uint32_t stream_position = 0;  // drawn before the instance at this index
  float opacity = 1.0f;
  SurfaceFit fill = SurfaceFit::Contain;
};

// One page of the frame's image atlas: sRGB-encoded RGBA rows; empty pixels = absent.
struct ImagePage {
  std::vector<std::uint8_t> pixels;
  bool dirty = false;
  std::uint32_t dirty_start = 0;  // inclusive
  std::uint32_t dirty_end = 0;    // exclusive
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct DisplayList {
  std::vector<Instance> instances;
  std::vector<std::uint32_t> instance_tags;  // parallel to instances while the runtime keeps tags
  std::vector<SurfaceRecord> surfaces;
  std::vector<ImagePage> images;
};

// The kind of an instance (params.y as an integer).
inline int kind_of(const Instance& instance) { return static_cast<int>(instance.params.y); }

// Closes the scope opened by the kind 8 record at `scope_index`: folds it away when it
// holds at most one record and changes nothing but its opacity and clip, else appends
// the kind 9 record.
void end_layer_scope(std::vector<Instance>& instances, std::vector<SurfaceRecord>& surfaces,
                     std::vector<std::uint32_t>& instance_tags, std::size_t scope_index,
                     std::size_t surfaces_at_open);

struct Effect {
  float strength = 0;
  std::array<float, 4> params{};
  bool flag = false;   // samples the frame behind it
  std::uint32_t word = 0;  // two unsigned 16-bit values
};

struct EffectBox {
  Vec4 rect;
  Vec4 radii;
  Vec4 clip;
  UVec4 fade;
};

struct EffectSlot {
  bool wrapped = false;
  std::optional<std::size_t> slot_index;  // when wrapped
};

EffectSlot push_effect_slot(std::vector<Instance>& instances, const Effect& effect, const EffectBox& box, float amount,
                            float opacity);

struct BackdropShape {
  Vec4 rect;  // origin and size
  std::array<float, 4> radii{};
  bool continuous = false;
};

struct BackdropClip {
  Vec4 clip;  // x0, y0, x1, y1
  std::array<float, 4> fade_widths{};
  Vec4 fade_origin;
};

struct OuterClip {
  Vec4 rect;  // x0, y0, x1, y1
  std::array<float, 4> radii{};
};

// Appends a backdrop-blur record; returns its effective corner radius (negative when continuous).
float push_backdrop_blur(std::vector<Instance>& instances, const BackdropShape& shape, const BackdropClip& clip,
                         const std::optional<OuterClip>& outer, float blur, float scale, float opacity);

}  // namespace kelp::draw
