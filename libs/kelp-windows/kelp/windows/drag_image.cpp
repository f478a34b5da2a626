/*
 * Renders the window's frame a second time, offscreen, and turns the pixels under one element into
 * a PNG with its size and place in points. readback drives the rest: it takes a crop from crop_of,
 * records the draw and the copy, waits for the rows, then passes them through to_straight_rgba and
 * encode_png. The format and the crop are checked first, so a refusal there costs no GPU work. No
 * state is kept between calls.
 */
#include "kelp/windows/drag_image.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "kelp/gpu/offscreen.h"
#include "kelp/gpu/vk/encoder.h"
#include "kelp/gpu/vk/resources.h"
#include "kelp/pixels/png_encode.h"
#include "kelp/render/renderer.h"

namespace kelp::windows::drag_out {
namespace {

using gpu::vk::TextureFormat;

// A device edge clamped to the surface, saturating into 32 bits.
std::uint32_t device_edge(double value, std::uint32_t limit) {
  // Clamping comes before the cast because converting a negative or too large double to uint32_t
  // is undefined. With a limit of 200, 230 gives 200 and -5 gives 0.
  const double clamped = std::clamp(value, 0.0, static_cast<double>(limit));
  return static_cast<std::uint32_t>(clamped);
}

// The texture has the whole surface's size, not the crop's, so the frame's device coordinates and
// the crop offsets apply to it unchanged.
std::shared_ptr<gpu::vk::Texture> frame_texture(const ReadbackInput& in) {
  return std::make_shared<gpu::vk::Texture>(
      in.context.device, gpu::vk::TextureDesc{
                             .label = "drag image",
                             .width = in.width,
                             .height = in.height,
                             .format = in.renderer.format(),
                             .usage = gpu::vk::texture_usage::COPY_SRC | gpu::vk::texture_usage::RENDER_ATTACHMENT,
                         });
}

std::shared_ptr<gpu::vk::Buffer> readback_buffer(const gpu::GpuContext& context, std::uint32_t pitch,
                                                 std::uint32_t rows) {
  // The size is widened to 64 bits before the multiplication so it cannot wrap. It counts padded
  // rows: 12 rows at a pitch of 256 need 3072 bytes.
  return std::make_shared<gpu::vk::Buffer>(
      context.device, gpu::vk::BufferDesc{
                          .label = "drag image readback",
                          .size = static_cast<std::uint64_t>(pitch) * rows,
                          .usage = gpu::vk::buffer_usage::MAP_READ | gpu::vk::buffer_usage::COPY_DST,
                          .mapped_at_creation = false,
                      });
}

}  // namespace

std::optional<DeviceCrop> crop_of(const el::Rect& rect, float scale, std::uint32_t width, std::uint32_t height) {
  const double s = scale;
  // Near edges round down and far edges round up, so a partly covered pixel is kept. At scale 2, x
  // 10.25 with width 10 runs from 20.5 to 40.5 and gives 20..41.
  const DeviceCrop crop{
      .x0 = device_edge(std::floor(rect.x * s), width),
      .y0 = device_edge(std::floor(rect.y * s), height),
      .x1 = device_edge(std::ceil((static_cast<double>(rect.x) + rect.width) * s), width),
      .y1 = device_edge(std::ceil((static_cast<double>(rect.y) + rect.height) * s), height),
  };
  // A rectangle beyond the surface clamps to equal edges: x 250..270 on a width of 200 gives 200
  // for both.
  if (crop.x1 <= crop.x0 || crop.y1 <= crop.y0) return std::nullopt;
  return crop;
}

bool readable_format(TextureFormat format) {
  return format == TextureFormat::Rgba8Unorm || format == TextureFormat::Rgba8UnormSrgb ||
         format == TextureFormat::Bgra8Unorm || format == TextureFormat::Bgra8UnormSrgb;
}

void to_straight_rgba(std::span<std::uint8_t> pixels, bool bgra) {
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
    std::uint8_t* px = pixels.data() + i;
    // The swap runs before the alpha test so that opaque and transparent pixels are reordered too.
    // Alpha is byte 3 in both orders.
    if (bgra) std::swap(px[0], px[2]);
    const unsigned a = px[3];
    // Alpha 0 would divide by zero, and alpha 255 would leave the colours unchanged.
    if (a == 0 || a == 255) continue;
    // Adding a / 2 rounds to nearest: 64 at alpha 128 gives 16384 / 128 = 128. The cap handles a
    // colour above its alpha, as 3 at alpha 2 would give 383.
    for (int c = 0; c < 3; ++c) px[c] = static_cast<std::uint8_t>(std::min(255u, (px[c] * 255u + a / 2) / a));
  }
}

std::optional<std::vector<std::uint8_t>> encode_png(std::uint32_t width, std::uint32_t height,
                                                    std::span<const std::uint8_t> rgba) {
  if (width == 0 || height == 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) return std::nullopt;
  auto png = pixels::encode_png({.width = width, .height = height, .pixels = {rgba.begin(), rgba.end()}});
  if (!png) return std::nullopt;
  return std::move(*png);
}

std::optional<DragImage> readback(const ReadbackInput& in) {
  if (!readable_format(in.renderer.format())) return std::nullopt;
  const std::optional<DeviceCrop> crop = crop_of(in.rect, in.scale, in.width, in.height);
  if (!crop) return std::nullopt;
  // crop_of returns only crops with x1 > x0 and y1 > y0, so these subtractions cannot wrap.
  const std::uint32_t w = crop->x1 - crop->x0, h = crop->y1 - crop->y0;
  const std::uint32_t pitch = gpu::padded_bytes_per_row(w);
  const std::shared_ptr<gpu::vk::Texture> texture = frame_texture(in);
  const std::shared_ptr<gpu::vk::Buffer> buffer = readback_buffer(in.context, pitch, h);
  gpu::vk::CommandEncoder encoder(in.context.device, "drag image");
  // The draw is recorded before the copy in the same encoder, so the copy reads the finished
  // frame.
  in.renderer.render_to_view(encoder, std::make_shared<gpu::vk::TextureView>(texture), in.clear);
  encoder.copy_texture_to_buffer(texture, crop->x0, crop->y0, {w, h}, buffer, 0, pitch);
  in.renderer.submit(*in.context.queue, std::move(encoder));
  std::vector<std::uint8_t> rows = gpu::read_rows(in.context, buffer, pitch, w, h);
  if (rows.empty()) return std::nullopt;
  const TextureFormat f = in.renderer.format();
  to_straight_rgba(rows, f == TextureFormat::Bgra8Unorm || f == TextureFormat::Bgra8UnormSrgb);
  std::optional<std::vector<std::uint8_t>> png = encode_png(w, h, rows);
  if (!png) return std::nullopt;
  // Size and origin come from the rounded crop, not from in.rect, so they match the PNG's pixels:
  // 21 pixels at scale 2 are 10.5 points.
  return DragImage{.png = std::move(*png),
                   .size = {static_cast<float>(w) / in.scale, static_cast<float>(h) / in.scale},
                   .origin = {static_cast<float>(crop->x0) / in.scale, static_cast<float>(crop->y0) / in.scale}};
}

}  // namespace kelp::windows::drag_out
