#pragma once
// The picture of a dragged element that a drag out of the window carries: the
// window's current frame rendered again into a texture of the window's size,
// of which only the element's rectangle is read back, made straight-alpha RGBA
// and encoded as PNG. Every failure gives no image and no message. UI thread;
// the readback waits for the GPU.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kelp/el/handler_args.h"
#include "kelp/el/shape.h"
#include "kelp/gpu/context.h"
#include "kelp/gpu/vk/format.h"

namespace kelp::render {
class Renderer;
}  // namespace kelp::render

namespace kelp::windows::drag_out {

struct DragImage {
  std::vector<std::uint8_t> png;  // 8-bit RGBA, straight alpha
  el::Point size;                 // width and height in points
  el::Point origin;               // top-left corner in the window, in points
};

// The dragged rectangle in device pixels, [x0, x1) x [y0, y1).
struct DeviceCrop {
  std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const DeviceCrop&) const = default;
};

// The device pixels that cover `rect` (points) at `scale`, clipped to a surface of
// `width` x `height`; none when nothing of it is on the surface.
std::optional<DeviceCrop> crop_of(const el::Rect& rect, float scale, std::uint32_t width, std::uint32_t height);

// Only these surface formats can be read back as RGBA bytes.
bool readable_format(gpu::vk::TextureFormat format);

// Premultiplied RGBA bytes (BGRA when `bgra`) made straight RGBA in place.
void to_straight_rgba(std::span<std::uint8_t> pixels, bool bgra);

// A PNG of `width` x `height` RGBA bytes; none for an empty image, a byte count
// that is not width x height x 4, or a failed encoding.
std::optional<std::vector<std::uint8_t>> encode_png(std::uint32_t width, std::uint32_t height,
                                                    std::span<const std::uint8_t> rgba);

struct ReadbackInput {
  const gpu::GpuContext& context;
  // Holds the frame it last prepared; it draws in the surface's format or that
  // format's non-sRGB twin.
  render::Renderer& renderer;
  std::uint32_t width = 0, height = 0;  // the surface, device pixels
  std::array<float, 4> clear{};         // premultiplied
  float scale = 1;
  el::Rect rect;  // the dragged element, points
};

std::optional<DragImage> readback(const ReadbackInput& in);

}  // namespace kelp::windows::drag_out
