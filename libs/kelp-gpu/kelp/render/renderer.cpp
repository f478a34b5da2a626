/*
 * Builds the GPU objects a renderer keeps for its whole life and answers questions about its
 * formats and memory. The constructors make the globals, the first glyph and image textures, their
 * default bind group and the first instance buffer, leaving the frame data to be written during
 * preparation. A renderer with springs is built the same way and then gains a second bind group,
 * whose presence switches on the spring paths elsewhere. Adding a format later also extends the
 * surface renderer, layer pipelines and backdrops already in use.
 */
#include "kelp/render/renderer.h"
#include "kelp/render/surface_renderer.h"

#include <algorithm>
#include <cstring>

#include "base/fatal.h"

namespace kelp::render {
namespace {

// Atomic, so renderers made on different threads still get different serials. `fetch_add` returns
// the old value, hence the added 1: the first serial is 1.
std::atomic<std::uint64_t> renderer_serials{0};

}  // namespace

// Counts 8 bytes a texel plus the blur's work textures: 512 by 512 without blur is 2 MiB.
std::uint64_t LayerTarget::bytes() const {
  if (!texture) return 0;
  const std::uint64_t own = static_cast<std::uint64_t>(texture->width()) * texture->height() * 8;
  return own + (blur ? layer_blur::work_bytes(*blur) : 0);
}

Renderer::Renderer(const gpu::GpuContext& context, vk::TextureFormat format, const UberShader& shader)
    : context_(context), serial_(renderer_serials.fetch_add(1) + 1), pipelines_(context.device, format, shader),
      uniform_alignment_(context.device->limits().min_uniform_buffer_offset_alignment) {
  const auto& device = context_.device;
  globals_ = std::make_shared<vk::Buffer>(
      device, vk::BufferDesc{.size = gpu::shaders::globals_buffer_size(uniform_alignment_),
                             .usage = vk::buffer_usage::UNIFORM | vk::buffer_usage::COPY_DST});
  const std::uint32_t page_usage = vk::texture_usage::TEXTURE_BINDING | vk::texture_usage::COPY_DST;
  glyph_atlas_ = std::make_shared<vk::Texture>(device, vk::TextureDesc{.label = "glyph atlas",
                                                                       .width = GLYPH_PAGE_SIDE,
                                                                       .height = GLYPH_PAGE_SIDE,
                                                                       .format = vk::TextureFormat::R8Unorm,
                                                                       .usage = page_usage});
  image_atlas_ = std::make_shared<vk::Texture>(
      device, vk::TextureDesc{.label = "image atlas", .format = vk::TextureFormat::Rgba8UnormSrgb, .usage = page_usage});
  // Needs `globals_`, both textures, the pipelines' layout and the alignment, so it comes after
  // all of them.
  default_group_ = make_bind_group(glyph_atlas_, image_atlas_, nullptr);
  // The size must agree with the starting value of `capacity_`, which is all `upload_instances`
  // checks before writing.
  instances_ = std::make_shared<vk::Buffer>(
      device, vk::BufferDesc{.label = "instances",
                             .size = static_cast<std::uint64_t>(INITIAL_INSTANCE_CAPACITY) * sizeof(draw::Instance),
                             .usage = vk::buffer_usage::VERTEX | vk::buffer_usage::COPY_DST});
}

Renderer::Renderer(const gpu::GpuContext& context, vk::TextureFormat format, const gpu::GpuSprings& springs)
    : Renderer(context, format, gpu::shaders::uber_springs_shader()) {
  gpu::check_springs(springs);
  settle_ = gpu::settle_times(springs.nodes);
  // Fills the buffer through its creation mapping instead of the staging belt, so `forget_uploads`
  // never has to send it again.
  auto filled = [&](const char* label, const void* bytes, std::uint64_t size, std::uint32_t usage) {
    auto buffer = std::make_shared<vk::Buffer>(
        context_.device, vk::BufferDesc{.label = label, .size = size, .usage = usage, .mapped_at_creation = true});
    std::memcpy(buffer->mapped_range().data(), bytes, size);
    buffer->unmap();
    return buffer;
  };
  auto nodes = filled("spring nodes", springs.nodes.data(), springs.nodes.size() * sizeof(gpu::SpringNode),
                      vk::buffer_usage::STORAGE | vk::buffer_usage::COPY_DST);
  auto ids = filled("spring ids", springs.ids.data(), springs.ids.size() * sizeof(std::uint32_t),
                    vk::buffer_usage::STORAGE);
  // `prepare` holds every frame's list to this length.
  spring_ids_ = springs.ids.size();
  springs_group_ = std::make_shared<vk::BindGroup>(
      pipelines_.springs_layout(), "spring properties",
      std::vector<vk::BindEntry>{{0, vk::BufferBinding{nodes}}, {1, vk::BufferBinding{ids}}});
}

// Only stores the time; the next `prepare` writes it to the globals if it changed.
void Renderer::set_spring_time(double seconds) { spring_time_ = gpu::split_time(seconds); }

Renderer::~Renderer() {
  // Frames in flight hold what they draw with; let them finish while the device lives.
  context_.device->poll(true);
}

// The textures get new views on each call. The default and image page groups pass no projection.
std::shared_ptr<vk::BindGroup> Renderer::make_bind_group(const std::shared_ptr<vk::Texture>& glyph_page,
                                                         const std::shared_ptr<vk::Texture>& image_page,
                                                         const std::shared_ptr<vk::Buffer>& projection) const {
  return gpu::shaders::make_bind_group(pipelines_.bind_group_layout(), globals_,
                                       std::make_shared<vk::TextureView>(glyph_page),
                                       std::make_shared<vk::TextureView>(image_page), projection, uniform_alignment_);
}

// Stops early when the pipelines report nothing added. Otherwise it makes what current layers and
// backdrops need in this format now, at the last prepared size, without waiting for another
// `prepare`.
void Renderer::add_format(vk::TextureFormat format) {
  if (surface_renderer_) surface_renderer_->add_format(context_.device, format);
  if (!pipelines_.add_format(format)) return;
  if (surface_renderer_) surface_renderer_->set_linear_off(srgb_encode());
  if (memory_stats().targets > 0) layer_pipeline(format);
  if (width_ > 0 && height_ > 0 && !backdrops_.empty()) effect_backdrop(format, width_, height_);
}

// Unlike `add_format`, goes through its steps whatever the pipelines already had.
void Renderer::ensure_format(vk::TextureFormat format) {
  pipelines_.ensure_format(format);
  if (surface_renderer_) surface_renderer_->add_format(context_.device, format);
  if (memory_stats().targets > 0) layer_pipeline(format);
  if (width_ > 0 && height_ > 0 && !backdrops_.empty()) effect_backdrop(format, width_, height_);
}

std::shared_ptr<vk::RenderPipeline> Renderer::layer_pipeline(vk::TextureFormat format) {
  return pipelines_.layer_pipeline(format);
}

// A device limit of 16384 gives 4096, one of 2048 gives 2048.
std::uint32_t Renderer::largest_side() const {
  return std::min(context_.device->adapter().info.limits.max_texture_dimension_2d, LARGEST_LAYER_SIDE);
}

// Pooled targets add to the count and bytes but not to the passes, as they are not drawn. An
// isolated target whose blur takes 4 passes adds 5.
MemoryStats Renderer::memory_stats() const {
  MemoryStats stats{.created = created_};
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    if (!targets_[i]) continue;
    ++stats.targets;
    stats.bytes += targets_[i]->bytes();
    // A target that has no scope at its index is counted as isolated.
    if (i >= scopes_.size() || scopes_[i].isolated) ++stats.passes;
    if (targets_[i]->blur) stats.passes += layer_blur::pass_count(*targets_[i]->blur);
  }
  for (const auto& t : pool_) {
    ++stats.targets;
    stats.bytes += t.bytes();
  }
  return stats;
}

gpu::OffscreenTarget Renderer::offscreen_target(std::uint32_t width, std::uint32_t height,
                                                vk::TextureFormat format) const {
  return gpu::offscreen_target(context_, width, height, format);
}

}  // namespace kelp::render
