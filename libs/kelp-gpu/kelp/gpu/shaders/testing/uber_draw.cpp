/*
 * Renders a scene offscreen in one blocking call: the CPU data goes into buffers and textures, one
 * render pass draws the instances, and the target is copied back and decoded to floats. The atlas
 * copies, the pass and the read-back copy are all recorded in the same encoder, so their recording
 * order is the order one submission runs them in. Buffers that those commands use are parked in a
 * list that lives until the pixels have been read. A failed submission or mapping ends in a fatal
 * error, so a returned result always holds the whole picture.
 */
#include "kelp/gpu/shaders/testing/uber_draw.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>

#include "base/fatal.h"
#include "kelp/gpu/shaders/pipelines.h"
#include "kelp/gpu/testing/float_target.h"
#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/gpu/vk/encoder.h"

namespace kelp::gpu::shaders::testing {
namespace {

// Matches the 2048-byte rows in which a scene gives its atlas. At one byte a texel a row is
// already a multiple of 256, so it needs no padding.
constexpr std::uint32_t atlas_side = 2048;

// Integer division drops the remainder: 160 to 256 gives (160 + 255) / 256 * 256 = 256, and 256
// stays 256. The step must not be zero.
std::uint32_t round_up(std::uint32_t v, std::uint32_t to) { return (v + to - 1) / to * to; }

// The buffer is created mapped, so the bytes are written directly, and it is unmapped before any
// command can use it. The source must hold at least size bytes.
std::shared_ptr<vk::Buffer> filled_buffer(const GpuContext& ctx, const char* label, std::uint32_t usage,
                                          const void* bytes, std::uint64_t size) {
  auto buffer = std::make_shared<vk::Buffer>(
      ctx.device, vk::BufferDesc{.label = label, .size = size, .usage = usage, .mapped_at_creation = true});
  std::memcpy(buffer->mapped_range().data(), bytes, size);
  buffer->unmap();
  return buffer;
}

// A texture filled from tightly packed rows (copied through rows padded to 256 bytes).
std::shared_ptr<vk::Texture> filled_texture(const GpuContext& ctx, vk::CommandEncoder& encoder, const char* label,
                                            vk::TextureFormat format, std::uint32_t width, std::uint32_t height,
                                            const std::vector<std::uint8_t>& rows, std::uint32_t texel,
                                            std::vector<std::shared_ptr<vk::Buffer>>& keep) {
  auto texture = std::make_shared<vk::Texture>(
      ctx.device, vk::TextureDesc{.label = label,
                                  .width = width,
                                  .height = height,
                                  .format = format,
                                  .usage = vk::texture_usage::COPY_DST | vk::texture_usage::TEXTURE_BINDING});
  const std::uint32_t row = width * texel;
  const std::uint32_t padded = round_up(row, 256);
  std::vector<std::uint8_t> staged(static_cast<std::size_t>(padded) * height, 0);
  // Rows may stop short of the height (a glyph atlas page holds the rows its masks
  // reached): the rest stay zero.
  const std::size_t given = row == 0 ? 0 : rows.size() / row;
  if (!rows.empty()) {
    // Stops at whichever ends first, so surplus rows are ignored. The division above has already
    // dropped an incomplete last row.
    for (std::uint32_t y = 0; y < height && y < given; ++y) {
      std::memcpy(staged.data() + static_cast<std::size_t>(y) * padded, rows.data() + static_cast<std::size_t>(y) * row,
                  row);
    }
  }
  auto staging = filled_buffer(ctx, "kelp staging", vk::buffer_usage::COPY_SRC, staged.data(), staged.size());
  encoder.copy_buffer_to_texture(staging, 0, padded, texture, 0, 0, {width, height});
  // The copy is only recorded here and runs at submission, so the staging buffer has to outlive
  // this function.
  keep.push_back(std::move(staging));
  return texture;
}

// Reads 16, 8 or 4 bytes depending on the format, so the caller's texel size must agree with it.
// Channels come out in stored order, and a stored byte of 128 becomes 0.502.
std::array<float, 4> decode(vk::TextureFormat format, const std::uint8_t* p) {
  std::array<float, 4> out{};
  switch (format) {
    case vk::TextureFormat::Rgba32Float:
      std::memcpy(out.data(), p, 16);
      break;
    case vk::TextureFormat::Rgba16Float:
      for (int i = 0; i < 4; ++i) {
        std::uint16_t h;
        std::memcpy(&h, p + 2 * i, 2);
        out[i] = gpu::testing::half_to_float(h);
      }
      break;
    default:  // 8-bit channels as stored (sRGB targets keep their encoded bytes)
      for (int i = 0; i < 4; ++i) out[i] = static_cast<float>(p[i]) / 255.0f;
  }
  return out;
}

}  // namespace

Pixels draw(const UberScene& scene) {
  const GpuContext& ctx = gpu::testing::context();
  const std::uint64_t alignment = ctx.device->limits().min_uniform_buffer_offset_alignment;
  UberPipelines pipelines(ctx.device, scene.format);
  // Only a scene drawn by kind asks for kind pipelines, so only then are they prepared, for the
  // one format drawn and before the first lookup.
  if (scene.by_kind) pipelines.prepare_frame(false, false, std::span(&scene.format, 1), ALL_KINDS);
  vk::CommandEncoder encoder(ctx.device, "uber test");
  std::vector<std::shared_ptr<vk::Buffer>> keep;

  // Sized by the helper for this device's alignment, which can exceed one Globals. Just the front
  // is written and the rest stays zero.
  std::vector<std::uint8_t> globals_bytes(globals_buffer_size(alignment), 0);
  Globals globals;
  globals.viewport[0] = static_cast<float>(scene.width);
  globals.viewport[1] = static_cast<float>(scene.height);
  globals.flags[0] = pipelines.srgb_encode() ? 1.0f : 0.0f;
  std::memcpy(globals_bytes.data(), &globals, sizeof globals);
  auto globals_buffer = filled_buffer(ctx, "globals", vk::buffer_usage::UNIFORM | vk::buffer_usage::COPY_DST,
                                      globals_bytes.data(), globals_bytes.size());

  auto atlas = filled_texture(ctx, encoder, "glyph atlas", vk::TextureFormat::R8Unorm, atlas_side, atlas_side,
                              scene.atlas, 1, keep);
  // Without an image a single clear texel is bound, so the bind group has a texture in that place
  // for every scene.
  const bool has_image = !scene.image.empty();
  const std::vector<std::uint8_t> clear_texel(4, 0);
  auto images = filled_texture(ctx, encoder, "image atlas", vk::TextureFormat::Rgba8UnormSrgb,
                               has_image ? scene.image_width : 1, has_image ? scene.image_height : 1,
                               has_image ? scene.image : clear_texel, 4, keep);
  auto group = make_bind_group(pipelines.bind_group_layout(), globals_buffer, std::make_shared<vk::TextureView>(atlas),
                               std::make_shared<vk::TextureView>(images), nullptr, alignment);

  auto target = std::make_shared<vk::Texture>(
      ctx.device, vk::TextureDesc{.label = "offscreen",
                                  .width = scene.width,
                                  .height = scene.height,
                                  .format = scene.format,
                                  .usage = vk::texture_usage::COPY_SRC | vk::texture_usage::RENDER_ATTACHMENT});
  // The format must be one with a known texel size, as the result is dereferenced unchecked.
  const std::uint32_t texel = *vk::texel_bytes(scene.format);
  // Rows in the read-back buffer are padded too: 100 pixels of 16 bytes make 1600, stored as 1792.
  const std::uint32_t padded = round_up(scene.width * texel, 256);
  auto readback = std::make_shared<vk::Buffer>(
      ctx.device, vk::BufferDesc{.label = "readback",
                                 .size = static_cast<std::uint64_t>(padded) * scene.height,
                                 .usage = vk::buffer_usage::MAP_READ | vk::buffer_usage::COPY_DST});
  {
    // The pass lives in its own block so that it has ended before the copy out of the target is
    // recorded. It begins even with no instances, which leaves a cleared target to read.
    vk::RenderPass pass = encoder.begin_render_pass(
        {.label = "frame", .view = std::make_shared<vk::TextureView>(target), .load = vk::LoadClear{}});
    if (!scene.instances.empty()) {
      auto instances = filled_buffer(ctx, "instances", vk::buffer_usage::VERTEX | vk::buffer_usage::COPY_DST,
                                     scene.instances.data(), scene.instances.size() * sizeof(draw::Instance));
      pass.set_bind_group(0, group);
      pass.set_vertex_buffer(0, instances);
      const auto n = static_cast<std::uint32_t>(scene.instances.size());
      if (!scene.by_kind) {
        pass.set_pipeline(pipelines.pipeline_for(scene.format));
        pass.draw(4, n);
      }
      // Splits the list into runs of neighbours of one kind without reordering, since blending
      // depends on order. Kinds 0, 0, 1, 0 give the runs [0, 2), [2, 3) and [3, 4), so a kind can
      // come up more than once.
      for (std::uint32_t first = 0, end = 0; scene.by_kind && first < n; first = end) {
        const int kind = pipeline_kind(scene.instances[first].params.y);
        end = first + 1;
        while (end < n && pipeline_kind(scene.instances[end].params.y) == kind) ++end;
        if (!kind_draws(kind)) continue;
        const auto& pipeline = pipelines.kind_pipeline(scene.format, kind);
        // A kind drawn by the shared pipeline would make a comparison of the two ways pass without
        // testing anything, so it counts as a failure.
        if (kind != ANY_KIND && pipeline == pipelines.pipeline_for(scene.format)) {
          ADD_FAILURE() << "kind " << kind << " drawn by the every-kind pipeline";
        }
        pass.set_pipeline(pipeline);
        pass.draw(4, end - first, 0, first);
      }
      keep.push_back(std::move(instances));
    }
  }
  encoder.copy_texture_to_buffer(target, 0, 0, {scene.width, scene.height}, readback, 0, padded);
  if (!ctx.queue->submit(encoder.finish())) base::fatal("uber test: submission failed");
  bool mapped = false;
  // The callback writes a local by reference and is expected to run inside the poll below. The
  // flag stays false on any result but Done.
  vk::Buffer::map_async(readback, vk::MapMode::Read, [&](vk::WorkResult r) { mapped = r == vk::WorkResult::Done; });
  ctx.device->poll(true);
  if (!mapped) base::fatal("uber test: read-back failed");
  Pixels out{scene.width, scene.height, {}};
  const auto bytes = readback->mapped_range();
  for (std::uint32_t y = 0; y < scene.height; ++y) {
    // Pushes pixels row by row without the padding, the order in which Pixels::at computes y *
    // width + x.
    for (std::uint32_t x = 0; x < scene.width; ++x) {
      out.values.push_back(decode(scene.format, reinterpret_cast<const std::uint8_t*>(bytes.data()) +
                                                    static_cast<std::size_t>(y) * padded + x * texel));
    }
  }
  readback->unmap();
  return out;
}

}  // namespace kelp::gpu::shaders::testing
