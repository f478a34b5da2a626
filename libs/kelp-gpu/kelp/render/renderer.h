#pragma once
// The renderer of one window: the uber pipelines per target format, frame preparation (uploads
// of what changed, page runs, layer scopes and their targets) and frame encoding.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kelp/draw/display_list.h"
#include "kelp/draw/instance.h"
#include "kelp/gpu/context.h"
#include "kelp/gpu/first_frame.h"
#include "kelp/gpu/offscreen.h"
#include "kelp/gpu/shaders/pipelines.h"
#include "kelp/gpu/springs.h"
#include "kelp/gpu/staging_belt.h"
#include "kelp/gpu/vk/encoder.h"
#include "kelp/gpu/vk/format.h"
#include "kelp/gpu/vk/pipeline.h"
#include "kelp/gpu/vk/resources.h"
#include "kelp/pixels/image_atlas.h"
#include "kelp/render/backdrop_blur_state.h"
#include "kelp/render/damage.h"
#include "kelp/render/frame_resources.h"
#include "kelp/render/layer_blur.h"
#include "kelp/render/overdraw.h"

namespace kelp::render {

namespace vk = gpu::vk;

class SurfaceRenderer;

inline constexpr std::uint32_t GLYPH_PAGE_SIDE = 2048;
inline constexpr std::uint64_t LAYER_BUDGET = 0x4000000;  // 64 MiB of cached layers
inline constexpr std::uint32_t LARGEST_LAYER_SIDE = 4096;
inline constexpr std::uint32_t INITIAL_INSTANCE_CAPACITY = 256;

using gpu::shaders::UberShader;

// The atlas a run of instances samples: an image page (which also serves glyph
// page 0), or a further glyph page.
enum class PageKind : std::uint8_t { Image, Glyph };

struct PageRun {
  std::uint32_t first = 0;
  std::uint32_t end = 0;
  PageKind kind = PageKind::Image;
  std::uint32_t index = 0;
  friend bool operator==(const PageRun&, const PageRun&) = default;
};

// A stretch of the stream drawn by one uber pipeline: instances of one kind, or of values
// that only the every-kind pipeline draws (ANY_KIND).
struct KindRun {
  std::uint32_t first = 0;
  std::uint32_t end = 0;
  int kind = gpu::shaders::ANY_KIND;
  friend bool operator==(const KindRun&, const KindRun&) = default;
};

// The instances [first, end) of a layer drawn into a target of its own; `nested` when
// that target is composited into another layer's.
struct LayerInside {
  std::uint32_t first = 0;
  std::uint32_t end = 0;
  bool nested = false;
};

struct EffectRecord {
  std::uint32_t index = 0;
  draw::Instance instance;
};

// What an effect slot's callback is told: phase 0 outside any pass, with the encoder and a
// copy of the backdrop when the effect asked for one; phase 1 inside the pass, scissored to
// the slot's clip.
struct EffectSlotDraw {
  draw::Vec4 uv;
  std::array<float, 2> origin{};        // the target's origin in frame pixels
  std::array<std::uint32_t, 2> size{};  // the target's size
  std::shared_ptr<vk::TextureView> backdrop;
  draw::Instance instance;
  std::uint32_t index = 0;
  std::uint32_t word = 0;  // border x and y as unsigned 16-bit values: (y << 16) | x
  float param = 0;         // params.z
  vk::TextureFormat format = vk::TextureFormat::Rgba8Unorm;
  bool isolated = false;
  bool linear_off = false;
};
using EffectCallback =
    std::function<void(std::uint32_t phase, vk::CommandEncoder* encoder, vk::RenderPass* pass, const EffectSlotDraw&)>;

struct LayerScope {
  std::optional<std::size_t> parent;
  bool cached = false;
  std::uint64_t cache_key = 0;
  std::uint64_t content_key = 0;
  bool turned = false;
  float angle = 0;
  float centre_x = 0, centre_y = 0;
  draw::Vec4 layer;   // bounds (x0, y0, x1, y1) while parsing; origin and size from the target pass on
  draw::Vec4 target;  // whole pixels, x0, y0, x1, y1
  draw::Vec4 clip;
  draw::Vec4 outer_clip;
  draw::UVec4 fade;
  draw::Vec4 limit;
  bool limited = false;
  draw::Vec4 hole;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  float opacity = 1;
  float sigma = 0;
  float margin = 0;  // cumulative
  bool dissolve = false;
  bool isolated = true;
};

struct LayerTarget {
  enum class State : std::uint8_t { Frame, Layer, Absent };
  State state = State::Absent;
  std::shared_ptr<vk::Texture> texture;  // "isolated group"
  std::shared_ptr<vk::TextureView> view;
  std::shared_ptr<vk::Buffer> projection;  // "layer projection"
  std::uint64_t id = 0;
  std::shared_ptr<vk::BindGroup> default_group;
  std::shared_ptr<vk::BindGroup> composite_group;
  std::optional<std::uint64_t> composite_destination;  // id of the target it lands in; 0 = the frame
  std::vector<std::shared_ptr<vk::BindGroup>> image_groups;
  std::vector<std::shared_ptr<vk::BindGroup>> glyph_groups;
  std::uint64_t generation = 0;
  std::shared_ptr<vk::Buffer> composite;  // "instances": one kind 8 record
  bool cached = false;
  std::uint64_t cache_key = 0;
  std::uint64_t content_key = 0;
  std::uint64_t last_used = 0;
  float drawn_width = 0, drawn_height = 0;
  std::shared_ptr<layer_blur::LayerBlurTarget> blur;  // while the scope's sigma is positive

  std::uint64_t bytes() const;
};

struct MemoryStats {
  std::size_t targets = 0;
  std::uint64_t bytes = 0;
  std::size_t passes = 0;
  std::uint64_t created = 0;
};

class Renderer {
 public:
  // A renderer for a first target format, drawing with `shader`: the uber shader unless
  // given another module with its bindings and vertex layout.
  Renderer(const gpu::GpuContext& context, vk::TextureFormat format,
           const UberShader& shader = gpu::shaders::uber_shader());
  // A renderer whose ordinary instances move and fade by GPU springs: one node per animated
  // node and, for every instance of each frame's stream, its node's index.
  Renderer(const gpu::GpuContext& context, vk::TextureFormat format, const gpu::GpuSprings& springs);
  // The time the springs are sampled at in the next frames (the tracks' clock, seconds).
  void set_spring_time(double seconds);
  const std::optional<gpu::SettleTimes>& spring_settle_times() const { return settle_; }
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Pipelines per format.
  void add_format(vk::TextureFormat format);
  void ensure_format(vk::TextureFormat format);
  std::shared_ptr<vk::RenderPipeline> layer_pipeline(vk::TextureFormat format);
  std::shared_ptr<vk::BindGroup> make_bind_group(const std::shared_ptr<vk::Texture>& glyph_page,
                                                 const std::shared_ptr<vk::Texture>& image_page,
                                                 const std::shared_ptr<vk::Buffer>& projection) const;

  // Frame preparation.
  void upload_images(std::vector<draw::ImagePage>& pages);
  // The same from the window's image atlas, whose dirty marks it clears.
  void upload_images(std::vector<pixels::AtlasPage>& pages);
  // The frame's native surface records, read by the next `prepare`.
  void prepare_surfaces(std::span<const draw::SurfaceRecord> records);
  void prepare(FrameResources& resources, std::span<const draw::Instance> instances, std::uint32_t width,
               std::uint32_t height);
  MemoryStats memory_stats() const;
  std::shared_ptr<vk::TextureView> effect_backdrop(vk::TextureFormat format, std::uint32_t width, std::uint32_t height);

  // Frame encoding. With a `region` that is not whole, a view that holds an earlier
  // frame of the same size has only the region drawn afresh: each rectangle cleared to
  // the load's colour and drawn under its scissor. A frame whose layers, effect steps,
  // native surfaces or GPU springs draw outside the display list, or a load that keeps
  // the view, is drawn whole.
  void render(vk::CommandEncoder& encoder, const std::shared_ptr<vk::TextureView>& view, const vk::LoadOp& load,
              const std::optional<vk::TimestampWrites>& timestamps = std::nullopt, const Damage* region = nullptr);
  void render_to_view(vk::CommandEncoder& encoder, const std::shared_ptr<vk::TextureView>& view,
                      const std::array<float, 4>& clear, const Damage* region = nullptr);
  // What the frames prepared since the last call changed on screen, from the display
  // lists; the whole target while layer targets, effect steps, native surfaces or GPU
  // springs draw what the lists alone do not tell.
  Damage take_damage();
  void draw_range(vk::RenderPass& pass, vk::TextureFormat format, std::uint32_t start, std::uint32_t end);
  // Custom effects drawn at their effect slots.
  void set_effect_callback(EffectCallback callback) { effect_callback_ = std::move(callback); }
  // Submits the frame; false when it was dropped (a GPU error met the frame, or the device failed).
  bool submit(const vk::Queue& queue, vk::CommandEncoder encoder);
  gpu::OffscreenTarget offscreen_target(std::uint32_t width, std::uint32_t height, vk::TextureFormat format) const;

  // What tests and the host read.
  // The pipelines the last prepared frame drew with: its target formats' kinds and composites.
  const gpu::FrameNeeds& frame_needs() const { return frame_needs_; }
  const std::vector<PageRun>& page_runs() const { return runs_; }
  const std::vector<KindRun>& kind_runs() const { return kind_runs_; }
  const std::vector<EffectRecord>& effects() const { return effects_; }
  const std::vector<LayerScope>& scopes() const { return scopes_; }
  const std::vector<std::optional<LayerTarget>>& targets() const { return targets_; }
  bool scan_valid() const { return scan_valid_; }
  std::uint64_t uploaded_instance_bytes() const { return uploaded_instance_bytes_; }
  std::uint32_t draw_calls() const { return draw_calls_; }
  // Instances the last frame's encoding left out under later opaque fills.
  std::uint32_t skipped_instances() const { return skipped_; }
  // Backdrop-blur pyramid passes encoded so far.
  std::uint64_t backdrop_passes() const { return backdrop_passes_; }
  const backdrop_blur::BackdropBlurState* backdrop_blur_state() const { return backdrop_blur_.get(); }
  std::uint32_t instance_capacity() const { return capacity_; }
  vk::TextureFormat format() const { return pipelines_.format(); }
  bool srgb_encode() const { return pipelines_.srgb_encode(); }
  const std::shared_ptr<gpu::StagingBelt>& belt() const { return belt_; }
  std::uint32_t largest_side() const;
  // Made on the first frame that draws a native surface; a renderer holding one is never parked.
  bool holds_surface_renderer() const { return surface_renderer_ != nullptr; }
  const SurfaceRenderer* surface_renderer() const { return surface_renderer_.get(); }

 private:
  struct ImageEntry {
    std::shared_ptr<vk::Texture> texture;
    std::shared_ptr<vk::BindGroup> group;
    std::uint32_t width = 0, height = 0;
  };
  struct GlyphEntry {
    std::shared_ptr<vk::Texture> texture;
    std::shared_ptr<vk::BindGroup> group;
  };
  struct Backdrop {
    vk::TextureFormat format;
    std::shared_ptr<vk::TextureView> view;
  };
  struct Ctx;  // the pass context of one encoding
  // One image page as the upload reads it.
  struct ImagePageView {
    std::span<const std::uint8_t> pixels;  // empty: the page is absent
    std::uint32_t width = 0, height = 0;
    bool dirty = false;
    std::uint32_t dirty_start = 0, dirty_end = 0;  // rows, end exclusive
  };
  void upload_image_views(std::span<ImagePageView> pages);

  gpu::StagingBelt& staging();
  void forget_uploads();
  void upload_glyphs(FrameResources& resources);
  void upload_instances(std::span<const draw::Instance> instances);
  // Whether a frame may be drawn in rectangles over the one before: no effect step,
  // native surface or GPU spring draws this frame, whose pixels the list does not tell.
  bool drawable_in_pieces() const;
  // Adds what `instances` change against the list prepared last to the damage.
  void note_damage(std::span<const draw::Instance> instances, std::uint32_t width, std::uint32_t height);
  void write_globals(std::uint32_t width, std::uint32_t height);
  void scan(std::span<const draw::Instance> instances);
  void parse_scopes(std::span<const draw::Instance> instances);
  void open_scope(const draw::Instance& record, std::uint32_t index);
  void close_scope(std::size_t index);
  void reuse_cached();
  void assign_targets();
  void evict_pool();
  void route_composites();
  void make_frame_pipelines();
  void refresh_layer_groups();
  void publish_cached(FrameResources& resources);
  void prepare_backdrops();
  void prepare_layer_blurs();
  void prepare_native_surfaces();
  std::shared_ptr<vk::BindGroup> page_group(const PageRun& run, const LayerTarget* layer) const;

  void draw_layers(vk::CommandEncoder& encoder, std::optional<vk::TimestampWrites> timestamps);
  void draw_scopes(Ctx& ctx, vk::TextureFormat format, std::uint32_t start, std::uint32_t end,
                   std::optional<std::size_t> layer);
  void draw_run(Ctx& ctx, vk::TextureFormat format, std::uint32_t start, std::uint32_t end, bool final_run,
                std::optional<std::size_t> layer);
  void draw_plain(Ctx& ctx, vk::TextureFormat format, std::uint32_t start, std::uint32_t end, bool with_end,
                  std::optional<std::size_t> layer);
  void draw_backdrop_blur(Ctx& ctx, vk::TextureFormat format, const EffectRecord& effect,
                          std::optional<std::size_t> layer);
  bool copy_backdrop(Ctx& ctx, vk::TextureFormat format, const backdrop_blur::BackdropBlurRecord& record);
  std::shared_ptr<vk::TextureView> end_and_copy(Ctx& ctx, vk::TextureFormat format,
                                                const std::optional<backdrop_blur::Region>& region);
  void reopen(Ctx& ctx);
  void draw_effect_slot(Ctx& ctx, vk::TextureFormat format, const EffectRecord& effect);
  void plan_backdrop_blurs();
  void draw_instances(Ctx& ctx, vk::TextureFormat format, std::uint32_t start, std::uint32_t end,
                      std::optional<std::size_t> layer);
  // One kind run's instances [first, end), leaving out what later opaque fills hide when the
  // pass allows it.
  void draw_uncut(Ctx& ctx, std::uint32_t first, std::uint32_t end);

  gpu::GpuContext context_;
  std::uint64_t serial_ = 0;
  gpu::shaders::UberPipelines pipelines_;
  std::uint64_t uniform_alignment_ = 0;
  std::shared_ptr<vk::Buffer> globals_;
  std::shared_ptr<vk::Texture> glyph_atlas_;
  std::shared_ptr<vk::Texture> image_atlas_;
  std::shared_ptr<vk::BindGroup> default_group_;
  // Preparation.
  std::shared_ptr<gpu::StagingBelt> belt_;
  std::optional<std::uint64_t> belt_epoch_;
  std::optional<std::uint64_t> image_epoch_;
  std::vector<GlyphEntry> glyph_pages_;  // further pages
  std::vector<ImageEntry> image_pages_;
  std::uint64_t generation_ = 1;  // targets start at 0, so their groups are built once
  std::shared_ptr<vk::Buffer> instances_;
  std::uint32_t capacity_ = INITIAL_INSTANCE_CAPACITY;
  std::vector<draw::Instance> mirror_;
  // The mirror's scope starts drawn apart into layer targets, gathered for its damage.
  std::vector<std::uint32_t> apart_starts_;
  bool mirror_kept_ = false;  // the mirror holds the list prepared last
  Damage damage_ = Damage::everything();  // since the last `take_damage`
  std::uint32_t count_ = 0;
  std::uint32_t width_ = 0, height_ = 0;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> viewport_;
  std::optional<bool> flags_;
  bool scan_valid_ = false;
  bool has_layers_ = false;
  std::vector<PageRun> runs_;
  std::vector<KindRun> kind_runs_;
  std::vector<LayerInside> layer_insides_;  // scratch of the frame's pipeline needs
  std::uint32_t kinds_ = 0;  // bit k: the stream holds instances of kind k
  gpu::FrameNeeds frame_needs_;
  std::vector<EffectRecord> effects_;
  bool instances_changed_ = true;  // by this frame's upload
  Overdraw overdraw_;
  std::vector<LayerScope> scopes_;
  std::vector<std::size_t> stack_;
  std::vector<std::optional<LayerTarget>> targets_;
  std::vector<LayerTarget> pool_;
  std::uint64_t frame_ = 0;
  std::uint64_t created_ = 0;
  std::uint64_t taken_bytes_ = 0;
  bool had_scopes_ = false;
  std::vector<Backdrop> backdrops_;
  std::shared_ptr<SurfaceRenderer> surface_renderer_;
  std::vector<draw::SurfaceRecord> surface_records_;
  std::optional<layer_blur::GaussianPipelines> gaussian_;
  std::unique_ptr<backdrop_blur::BackdropBlurState> backdrop_blur_;
  // GPU springs.
  std::shared_ptr<vk::BindGroup> springs_group_;  // "spring properties"
  std::size_t spring_ids_ = 0;
  std::optional<gpu::SettleTimes> settle_;
  std::array<float, 2> spring_time_{0, 0};
  std::optional<std::array<float, 2>> written_spring_time_;
  std::uint64_t backdrop_passes_ = 0;
  EffectCallback effect_callback_;
  // Measures.
  std::uint64_t uploaded_instance_bytes_ = 0;
  std::uint32_t draw_calls_ = 0;
  std::uint32_t skipped_ = 0;
};

}  // namespace kelp::render
