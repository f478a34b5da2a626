/*
 * Sets up and looks up the GPU state for instanced drawing: one bind group layout and pipeline
 * layout, the atlases, and a pipeline for each target format. The constructor builds in dependency
 * order, since the bind group needs the layout, the globals buffer and both atlases, and a
 * pipeline needs the pipeline layout and shader modules. The current format lives in `format_` and
 * `pipeline_`, the others wait in `other_formats_`, and layers take theirs from
 * `composite_pipelines_`. A format has to pass through `add_format` or `ensure_format` before
 * `pipeline_for` can find it.
 */
#include "kelp/render/renderer.h"

#include <algorithm>

#include "base/fatal.h"

namespace kelp::render {
namespace {

// Atomic, so renderers constructed on different threads still get different serials. The
// constructor adds 1 to the value fetched, so the first renderer is 1, not 0.
std::atomic<std::uint64_t> renderer_serials{0};

// Eight 16-byte lanes at offsets 0, 16, up to 112, which have to match the field offsets of
// `Instance`. The last lane is read as integers because packed bits would be altered by a float
// reading.
std::vector<vk::VertexBufferLayout> instance_layout() {
  std::vector<vk::VertexAttribute> attributes;
  for (std::uint32_t i = 0; i < 8; ++i) {
    attributes.push_back({.format = i == 7 ? vk::VertexFormat::Uint32x4 : vk::VertexFormat::Float32x4,
                          .offset = i * 16,
                          .location = i});
  }
  return {vk::VertexBufferLayout{.stride = sizeof(Instance), .step = vk::StepMode::Instance, .attributes = attributes}};
}

}  // namespace

std::uint64_t LayerTarget::bytes() const {
  if (!texture) return 0;
  // Eight bytes a texel: 1920 by 1080 gives 16,588,800. Widening the first factor makes the whole
  // product 64-bit; 32768 by 32768 would already overflow 32 bits.
  return static_cast<std::uint64_t>(texture->width()) * texture->height() * 8;
}

Renderer::Renderer(const gpu::GpuContext& context, vk::TextureFormat format, const UberShader& shader)
    : context_(context), serial_(renderer_serials.fetch_add(1) + 1), format_(format) {
  const auto& device = context_.device;
  group_layout_ = std::make_shared<vk::BindGroupLayout>(
      device, "",
      std::vector<vk::LayoutEntry>{
          {0, vk::shader_stage::VERTEX | vk::shader_stage::FRAGMENT, vk::BindingType::UniformBuffer},
          {1, vk::shader_stage::FRAGMENT, vk::BindingType::SampledTexture},
          {2, vk::shader_stage::FRAGMENT, vk::BindingType::SampledTexture},
          {3, vk::shader_stage::VERTEX | vk::shader_stage::FRAGMENT, vk::BindingType::UniformBuffer},
      });
  // The projection shares the globals buffer, and a uniform binding has to start at a multiple of
  // the device's alignment. Alignments are powers of two, so the larger of the two numbers is a
  // multiple of both: alignment 256 gives offset 256 and a buffer of 272 bytes, alignment 16 gives
  // 32 and 48.
  projection_offset_ = std::max<std::uint64_t>(32, device->limits().min_uniform_buffer_offset_alignment);
  globals_ = std::make_shared<vk::Buffer>(
      device, vk::BufferDesc{.size = projection_offset_ + 16,
                             .usage = vk::buffer_usage::UNIFORM | vk::buffer_usage::COPY_DST});
  const std::uint32_t page_usage = vk::texture_usage::TEXTURE_BINDING | vk::texture_usage::COPY_DST;
  glyph_atlas_ = std::make_shared<vk::Texture>(device, vk::TextureDesc{.label = "glyph atlas",
                                                                       .width = GLYPH_PAGE_SIDE,
                                                                       .height = GLYPH_PAGE_SIDE,
                                                                       .format = vk::TextureFormat::R8Unorm,
                                                                       .usage = page_usage});
  image_atlas_ = std::make_shared<vk::Texture>(
      device, vk::TextureDesc{.label = "image atlas", .format = vk::TextureFormat::Rgba8UnormSrgb, .usage = page_usage});
  default_group_ = make_bind_group(glyph_atlas_, image_atlas_, nullptr);
  pipeline_layout_ = std::make_shared<vk::PipelineLayout>(device, "", std::vector{group_layout_});
  vertex_entry_ = shader.vertex_entry;
  fragment_entry_ = shader.fragment_entry;
  vertex_module_ = std::make_shared<vk::ShaderModule>(device, "uber", shader.vertex);
  // Compares addresses, not contents: a shader whose stages point at the same words gets one
  // module for both, while equal words in two arrays get two.
  fragment_module_ = shader.fragment.data() == shader.vertex.data()
                         ? vertex_module_
                         : std::make_shared<vk::ShaderModule>(device, "uber", shader.fragment);
  pipeline_ = make_uber(format, vertex_entry_, vk::BLEND_PREMULTIPLIED);
  // An sRGB format encodes as the target is written; the flag is set for the formats that do not.
  srgb_encode_ = !vk::is_srgb(format);
  instances_ = std::make_shared<vk::Buffer>(
      device, vk::BufferDesc{.label = "instances",
                             .size = static_cast<std::uint64_t>(INITIAL_INSTANCE_CAPACITY) * sizeof(Instance),
                             .usage = vk::buffer_usage::VERTEX | vk::buffer_usage::COPY_DST});
}

Renderer::~Renderer() {
  // Frames in flight hold what they draw with; let them finish while the device lives.
  context_.device->poll(true);
}

// Reads the pipeline layout, both modules and the fragment entry from members, so the constructor
// can call it only once those are set. The single vertex buffer steps per instance, so no buffer
// supplies per-vertex data.
std::shared_ptr<vk::RenderPipeline> Renderer::make_uber(vk::TextureFormat format, const std::string& vertex_entry,
                                                        const vk::BlendState& blend) const {
  return std::make_shared<vk::RenderPipeline>(context_.device,
                                              vk::RenderPipelineDesc{
                                                  .label = "uber",
                                                  .layout = pipeline_layout_,
                                                  .vertex = {vertex_module_, vertex_entry},
                                                  .fragment = {fragment_module_, fragment_entry_},
                                                  .buffers = instance_layout(),
                                                  .topology = vk::Topology::TriangleStrip,
                                                  .format = format,
                                                  .blend = blend,
                                              });
}

std::shared_ptr<vk::BindGroup> Renderer::make_bind_group(const std::shared_ptr<vk::Texture>& glyph_page,
                                                         const std::shared_ptr<vk::Texture>& image_page,
                                                         const std::shared_ptr<vk::Buffer>& projection) const {
  // Without a buffer of its own, a group reads the projection from the tail of the shared globals;
  // with one, from that buffer's first 16 bytes.
  const vk::BufferBinding projection_binding =
      projection ? vk::BufferBinding{projection, 0, 16} : vk::BufferBinding{globals_, projection_offset_, 16};
  return std::make_shared<vk::BindGroup>(
      group_layout_, "",
      std::vector<vk::BindEntry>{
          {0, vk::BufferBinding{globals_, 0, std::nullopt}},
          {1, std::make_shared<vk::TextureView>(glyph_page)},
          {2, std::make_shared<vk::TextureView>(image_page)},
          {3, projection_binding},
      });
}

// Makes `format` the current one and parks the previous pipeline for reuse. With A current and B,
// C parked, asking for B leaves B current and C, A parked.
void Renderer::add_format(vk::TextureFormat format) {
  if (format == format_) return;
  std::shared_ptr<vk::RenderPipeline> pipeline;
  const auto found = std::find_if(other_formats_.begin(), other_formats_.end(),
                                  [format](const FormatPipeline& f) { return f.format == format; });
  if (found != other_formats_.end()) {
    // Taken out before the last entry overwrites this slot; the order of the parked entries does
    // not matter.
    pipeline = std::move(found->pipeline);
    *found = std::move(other_formats_.back());
    other_formats_.pop_back();
  } else {
    pipeline = make_uber(format, vertex_entry_, vk::BLEND_PREMULTIPLIED);
  }
  other_formats_.push_back({format_, std::move(pipeline_)});
  format_ = format;
  pipeline_ = std::move(pipeline);
  srgb_encode_ = !vk::is_srgb(format);
  // Called for the entry it leaves in `composite_pipelines_`, so layers that already exist have a
  // pipeline in the new format.
  if (memory_stats().targets > 0) layer_pipeline(format);
  if (width_ > 0 && height_ > 0 && !backdrops_.empty()) effect_backdrop(format, width_, height_);
}

// Unlike `add_format`, leaves the current format and pipeline as they are and only makes `format`
// available to `pipeline_for`.
void Renderer::ensure_format(vk::TextureFormat format) {
  const bool known = format == format_ || std::any_of(other_formats_.begin(), other_formats_.end(),
                                                      [format](const FormatPipeline& f) { return f.format == format; });
  if (!known) other_formats_.push_back({format, make_uber(format, vertex_entry_, vk::BLEND_PREMULTIPLIED)});
  if (memory_stats().targets > 0) layer_pipeline(format);
  if (width_ > 0 && height_ > 0 && !backdrops_.empty()) effect_backdrop(format, width_, height_);
}

// Builds on the first request for a format and returns the same pipeline afterwards.
std::shared_ptr<vk::RenderPipeline> Renderer::layer_pipeline(vk::TextureFormat format) {
  for (const auto& c : composite_pipelines_) {
    if (c.format == format) return c.pipeline;
  }
  auto pipeline = make_uber(format, vertex_entry_, vk::BLEND_PREMULTIPLIED);
  composite_pipelines_.push_back({format, pipeline});
  return pipeline;
}

std::shared_ptr<vk::RenderPipeline> Renderer::pipeline_for(vk::TextureFormat format) const {
  if (format == format_) return pipeline_;
  for (const auto& f : other_formats_) {
    if (f.format == format) return f.pipeline;
  }
  // A const lookup cannot build a pipeline, so an unregistered format ends here.
  base::fatal("Renderer::add_format first");
}

std::uint32_t Renderer::largest_side() const {
  return std::min(context_.device->adapter().info.limits.max_texture_dimension_2d, LARGEST_LAYER_SIDE);
}

MemoryStats Renderer::memory_stats() const {
  MemoryStats stats{.created = created_};
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    if (!targets_[i]) continue;
    ++stats.targets;
    stats.bytes += targets_[i]->bytes();
    // `targets_` and `scopes_` run in parallel, and the bounds test has to come first because
    // there may be fewer scopes. A target without a scope counts as a pass, as does one whose
    // scope is isolated.
    if (i >= scopes_.size() || scopes_[i].isolated) ++stats.passes;
  }
  // Pooled targets still hold memory, so they count as targets but not as passes. `add_format` and
  // `ensure_format` therefore see layers even when only the pool has any.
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
