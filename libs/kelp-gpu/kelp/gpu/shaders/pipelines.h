#pragma once
// The uber shader's GPU objects: its module (the clip maths followed by the body, one
// SPIR-V module per stage), the bind-group-0 layout, the per-instance vertex layout and
// the render pipelines per target format, plus the uniforms it reads.
//
// Every uber pipeline: label "uber", premultiplied source-over blending, a strip of four
// vertices per instance, no culling, no depth. The dissolve pair accumulates additively
// into rgba16float.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "kelp/draw/instance.h"
#include "kelp/gpu/vk/device.h"
#include "kelp/gpu/vk/format.h"
#include "kelp/gpu/vk/pipeline.h"
#include "kelp/gpu/vk/resources.h"

namespace kelp::gpu::shaders {

// The uniform block every uber draw reads at binding 0 (32 bytes).
struct Globals {
  float viewport[2] = {0, 0};     // window target size in pixels
  float pad[2] = {0, 0};          // GPU spring time; zero otherwise
  float flags[4] = {0, 0, 0, 0};  // x: 1 when the target format is not sRGB
};
static_assert(sizeof(Globals) == 32);

// The globals buffer holds Globals at 0 and the window projection (16 bytes, zero) at
// max(32, the uniform offset alignment).
std::uint64_t window_projection_offset(std::uint64_t uniform_alignment);
std::uint64_t globals_buffer_size(std::uint64_t uniform_alignment);

// Bindings 0 globals, 1 glyph atlas, 2 images (or the layer being composited), 3 projection.
std::shared_ptr<vk::BindGroupLayout> uber_bind_group_layout(const std::shared_ptr<vk::Device>& device);

// The per-instance vertex buffer: stride 128, the eight lanes at locations 0 to 7.
vk::VertexBufferLayout instance_layout();

// The uber module's SPIR-V words with their entry points; the vertex and fragment words
// may be one module.
struct UberShader {
  std::span<const std::uint32_t> vertex;
  std::span<const std::uint32_t> fragment;
  std::string vertex_entry = "vs";
  std::string fragment_entry = "fs";
  // With GPU springs: group 1 holds the spring tracks, and layer composites keep the plain
  // vertex stage (these words, entry "vs").
  bool springs = false;
  std::span<const std::uint32_t> composite_vertex;
  // The stages compiled for one kind (empty for a kind without them); none when the
  // pipeline of a kind is the module above with the kind constant.
  using KindStage = std::span<const std::uint32_t> (*)(int kind);
  KindStage kind_vertex = nullptr;
  KindStage kind_fragment = nullptr;
};

// The uber shader compiled from the GLSL in this folder.
UberShader uber_shader();
// Its springs variant: vertex entry "vs_springs".
UberShader uber_springs_shader();

// Group 1 of a springs renderer: binding 0 the nodes, binding 1 the ids (vertex stage).
std::shared_ptr<vk::BindGroupLayout> spring_bind_group_layout(const std::shared_ptr<vk::Device>& device);

struct UberModules {
  std::shared_ptr<vk::ShaderModule> vertex;
  std::shared_ptr<vk::ShaderModule> fragment;
};

// Group 0 of an uber draw; without a projection buffer binding 3 reads the window
// projection inside the globals buffer.
std::shared_ptr<vk::BindGroup> make_bind_group(const std::shared_ptr<vk::BindGroupLayout>& layout,
                                               const std::shared_ptr<vk::Buffer>& globals,
                                               const std::shared_ptr<vk::TextureView>& glyph_page,
                                               const std::shared_ptr<vk::TextureView>& image_page,
                                               const std::shared_ptr<vk::Buffer>& projection,
                                               std::uint64_t uniform_alignment);

// The uber shader's specialisation constant 0: the one kind a pipeline draws, or -1 (the
// shader's default) for every kind, read from each instance's params.y.
inline constexpr std::uint32_t KIND_CONSTANT = 0;
inline constexpr int ANY_KIND = -1;
inline constexpr int KIND_COUNT = 14;
inline constexpr std::uint32_t ALL_KINDS = (1u << KIND_COUNT) - 1;

// The kind whose own pipeline draws an instance with this params.y: a whole number from 0
// to 13, but a gradient, which the rects' pipeline draws (the same box maths, its colours
// read per instance); any other value is drawn by the every-kind pipeline (ANY_KIND),
// which reads it as the shader always did.
int pipeline_kind(float params_y);

// Whether an instance of this pipeline kind gives pixels in the uber pass: scope ends,
// effect slots and backdrop-blur records give none.
bool kind_draws(int kind);

// Whether the first min(len a, len b) instances are bytewise equal.
bool instances_equal(std::span<const draw::Instance> a, std::span<const draw::Instance> b);

// What the renderers drawing with one shader on one device share: the layouts, the
// modules and every pipeline made so far. A driver compiles a pipeline for tens of
// milliseconds, and a software driver compiles its drawing code once per pipeline
// object, so the main window and an overlay on one device compile each pipeline once.
class UberSet;

// The uber pipelines of a renderer: the current target format's, those of formats used
// before (kept for when they come back), the layer composites per format and the
// dissolve pair. A format's every-kind pipeline is compiled when something asks for it:
// frames draw each whole kind with that kind's own pipeline, so on a software device,
// where each pipeline is tens of milliseconds and megabytes of compiled code, a format
// whose frames hold only whole kinds never pays for it.
class UberPipelines {
 public:
  // The "uber" module from `shader`, with a first target format.
  UberPipelines(std::shared_ptr<vk::Device> device, vk::TextureFormat format, const UberShader& shader = uber_shader());

  // Makes `format` current; false when it already was.
  bool add_format(vk::TextureFormat format);
  // Adds `format` without changing the current one.
  void ensure_format(vk::TextureFormat format);
  const std::shared_ptr<vk::RenderPipeline>& layer_pipeline(vk::TextureFormat format);
  // The two additive rgba16float pipelines of dissolve layers, made on first need.
  void ensure_dissolve();
  // Makes at once what a frame needs and is still missing. For its layers: with
  // `targets` rgba16float among the formats and a composite for every format, with `dissolve`
  // the additive pair. For its kinds: the pipelines of `kinds` (bit k for kind k) that draw
  // in the uber pass (not the layer records, which their composites draw) for each of
  // `formats`, and the dissolve layers' with `dissolve`. A driver compiles each
  // pipeline for tens of milliseconds and the frame waits for all of them, so they are
  // compiled side by side on threads of their own, in one batch: batches one after the
  // other would each wait for their slowest pipeline.
  void prepare_frame(bool targets, bool dissolve, std::span<const vk::TextureFormat> formats, std::uint32_t kinds);
  // What a frame draws into one target format: the kinds (bit k for kind k), and whether
  // a layer is composited into it.
  struct TargetNeeds {
    vk::TextureFormat format;
    std::uint32_t kinds = 0;
    bool composite = false;
    friend bool operator==(const TargetNeeds&, const TargetNeeds&) = default;
  };
  // The same, each format with what the frame draws into it: a software driver keeps
  // megabytes of compiled code for each pipeline, and a frame's layers often draw fewer
  // kinds than the frame around them. The formats are added; with `dissolve` the
  // additive pair and the dissolve layers' kinds (those of every format) are made too.
  void prepare_frame(std::span<const TargetNeeds> targets, bool dissolve);
  bool has_dissolve() const { return dissolve_.has_value(); }
  const std::shared_ptr<vk::RenderPipeline>& dissolve_pipeline() const;

  // The every-kind pipeline for a format, made on first need; stops with
  // "Renderer::add_format first" when the format was never added.
  const std::shared_ptr<vk::RenderPipeline>& pipeline_for(vk::TextureFormat format);
  // Stops like pipeline_for when the format was never added; compiles nothing.
  void check_format(vk::TextureFormat format) const;
  // Whether the format's every-kind pipeline was made (false for a format never added).
  bool has_every_kind(vk::TextureFormat format) const;
  // Whether the pipeline of a kind's own for a format (a dissolve layer's with `additive`) was made.
  bool has_kind(vk::TextureFormat format, int kind, bool additive = false) const;
  // Whether any renderer on this device drawing with this shader made, or is compiling,
  // the pipeline of a kind's own for a format; compiles nothing.
  bool shared_kind(vk::TextureFormat format, int kind) const;
  // The pipeline that draws instances of one kind into a format (ANY_KIND: pipeline_for),
  // or into a dissolve layer with `additive` (ANY_KIND: the dissolve pipeline); made on
  // first need. Stops like pipeline_for when the format was never added.
  const std::shared_ptr<vk::RenderPipeline>& kind_pipeline(vk::TextureFormat format, int kind, bool additive = false);

  vk::TextureFormat format() const { return format_; }
  // Every format with a pipeline, the current one first.
  std::vector<vk::TextureFormat> formats() const;
  // True when the current format is not sRGB: colours arrive encoded, texels are re-encoded.
  bool srgb_encode() const { return srgb_encode_; }
  const std::shared_ptr<vk::BindGroupLayout>& bind_group_layout() const;
  const std::shared_ptr<vk::PipelineLayout>& pipeline_layout() const;
  // "spring properties" when the shader has GPU springs.
  const std::shared_ptr<vk::BindGroupLayout>& springs_layout() const;

 private:
  std::shared_ptr<vk::RenderPipeline> make(vk::TextureFormat format, bool additive, bool composite = false,
                                           int kind = ANY_KIND) const;
  struct KindSet {
    vk::TextureFormat format;
    bool additive = false;
    std::array<std::shared_ptr<vk::RenderPipeline>, KIND_COUNT> pipelines;
  };
  KindSet& kind_set(vk::TextureFormat format, bool additive);
  // The slot of a format's every-kind pipeline (empty until made); null for a format never added.
  template <class Self>
  static auto every_kind_slot(Self& self, vk::TextureFormat format) -> decltype(&self.pipeline_);
  // The compiles of a frame's kinds, appended to `jobs`.
  void kind_jobs(std::span<const TargetNeeds> targets, bool dissolve, std::vector<std::function<void()>>& jobs);
  struct LayerJob;
  // The compiles of a frame's layers, and what keeps their results.
  std::vector<LayerJob> layer_jobs(std::span<const TargetNeeds> targets, bool dissolve) const;
  void keep_layers(std::vector<LayerJob>& jobs);

  std::shared_ptr<UberSet> set_;
  vk::TextureFormat format_;
  std::shared_ptr<vk::RenderPipeline> pipeline_;  // the current format's every-kind pipeline, once made
  bool srgb_encode_ = false;
  std::vector<std::pair<vk::TextureFormat, std::shared_ptr<vk::RenderPipeline>>> others_;
  std::vector<std::pair<vk::TextureFormat, std::shared_ptr<vk::RenderPipeline>>> composites_;
  std::optional<std::pair<std::shared_ptr<vk::RenderPipeline>, std::shared_ptr<vk::RenderPipeline>>> dissolve_;
  std::vector<KindSet> kinds_;
};

}  // namespace kelp::gpu::shaders
