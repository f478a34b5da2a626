/*
 * Builds and keeps the render pipelines that draw instances with one uber shader. An UberSet owns
 * the modules, layouts and compiled pipelines for one device and shader, and renderers with the
 * same pair share it. UberPipelines is one renderer's side: slots by format, blend and kind,
 * filled from the set. prepare_frame gathers what a frame lacks as jobs, runs them on several
 * threads and stores the results once all are joined. The lookups used while drawing compile a
 * missing pipeline on the spot, but stop the program for a format that was never added or a
 * dissolve pair that was never prepared.
 */
#include "kelp/gpu/shaders/pipelines.h"

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/fatal.h"
#include "kelp/gpu/shaders/spirv.h"

namespace kelp::gpu::shaders {

// Where the projection starts in the globals buffer: at least 32 bytes in, and on a multiple of a
// power-of-two alignment. An alignment of 256 gives 256, one of 16 gives 32.
std::uint64_t window_projection_offset(std::uint64_t alignment) { return std::max<std::uint64_t>(32, alignment); }

// The 16 bytes are the projection that make_bind_group binds at that offset; with an alignment of
// 256 the buffer takes 272 bytes.
std::uint64_t globals_buffer_size(std::uint64_t alignment) { return window_projection_offset(alignment) + 16; }

// The binding numbers and types must agree with the entries of make_bind_group: globals, glyph
// page, image page, projection.
std::shared_ptr<vk::BindGroupLayout> uber_bind_group_layout(const std::shared_ptr<vk::Device>& device) {
  using vk::BindingType;
  constexpr std::uint32_t both = vk::shader_stage::VERTEX | vk::shader_stage::FRAGMENT;
  return std::make_shared<vk::BindGroupLayout>(
      device, "",
      std::vector<vk::LayoutEntry>{{0, both, BindingType::UniformBuffer},
                                   {1, vk::shader_stage::FRAGMENT, BindingType::SampledTexture},
                                   {2, vk::shader_stage::FRAGMENT, BindingType::SampledTexture},
                                   {3, both, BindingType::UniformBuffer}});
}

vk::VertexBufferLayout instance_layout() {
  vk::VertexBufferLayout out{.stride = sizeof(draw::Instance), .step = vk::StepMode::Instance, .attributes = {}};
  // Eight attributes of 16 bytes at offsets 0 to 112 cover 128 bytes, the last read as integers.
  // The stride follows sizeof(draw::Instance) but the offsets do not, so a change to that struct
  // needs one here.
  for (std::uint32_t i = 0; i < 8; ++i) {
    out.attributes.push_back(
        {.format = i == 7 ? vk::VertexFormat::Uint32x4 : vk::VertexFormat::Float32x4, .offset = 16 * i, .location = i});
  }
  return out;
}

// The stages per kind are handed over as functions, not called: kind_modules calls them with the
// kind when a pipeline needs them.
UberShader uber_shader() {
  return {.vertex = uber_vertex_spirv(),
          .fragment = uber_fragment_spirv(),
          .kind_vertex = uber_kind_vertex_spirv,
          .kind_fragment = uber_kind_fragment_spirv};
}

// Sets no stages per kind, so a kind is chosen by the specialization constant in the shared
// modules. The plain vertex stage comes along because composites are drawn with it instead of
// "vs_springs".
UberShader uber_springs_shader() {
  return {.vertex = uber_springs_vertex_spirv(),
          .fragment = uber_fragment_spirv(),
          .vertex_entry = "vs_springs",
          .springs = true,
          .composite_vertex = uber_vertex_spirv()};
}

// Becomes the second group of the pipeline layout, after the uber one, and only for a shader with
// springs.
std::shared_ptr<vk::BindGroupLayout> spring_bind_group_layout(const std::shared_ptr<vk::Device>& device) {
  return std::make_shared<vk::BindGroupLayout>(
      device, "spring properties",
      std::vector<vk::LayoutEntry>{{0, vk::shader_stage::VERTEX, vk::BindingType::ReadOnlyStorageBuffer},
                                   {1, vk::shader_stage::VERTEX, vk::BindingType::ReadOnlyStorageBuffer}});
}

std::shared_ptr<vk::BindGroup> make_bind_group(const std::shared_ptr<vk::BindGroupLayout>& layout,
                                               const std::shared_ptr<vk::Buffer>& globals,
                                               const std::shared_ptr<vk::TextureView>& glyph_page,
                                               const std::shared_ptr<vk::TextureView>& image_page,
                                               const std::shared_ptr<vk::Buffer>& projection, std::uint64_t alignment) {
  // Without a projection buffer of its own the group reads the one inside the globals, so
  // `alignment` must be the value that buffer was sized with.
  const vk::BufferBinding projection_binding =
      projection ? vk::BufferBinding{projection, 0, 16}
                 : vk::BufferBinding{globals, window_projection_offset(alignment), 16};
  return std::make_shared<vk::BindGroup>(
      layout, "",
      std::vector<vk::BindEntry>{
          {0, vk::BufferBinding{globals, 0, std::nullopt}}, {1, glyph_page}, {2, image_page}, {3, projection_binding}});
}

// Turns the kind stored as a float in an instance into the kind whose pipeline draws it, or
// ANY_KIND when the value is no exact kind.
int pipeline_kind(float params_y) {
  // Written as a negation so that NaN, for which both comparisons are false, is caught too. It
  // must precede the cast, which is undefined for values an int cannot hold.
  if (!(params_y >= 0.0f && params_y < static_cast<float>(KIND_COUNT))) return ANY_KIND;
  const int kind = static_cast<int>(params_y);
  // A fraction is no kind: 2.5 is cut to 2, which differs from 2.5.
  if (static_cast<float>(kind) != params_y) return ANY_KIND;
  // Gradients are drawn by the rectangle pipeline, so the two kinds share one.
  return kind == static_cast<int>(draw::InstanceKind::Gradient) ? static_cast<int>(draw::InstanceKind::Rect) : kind;
}

// False for the three kinds that get no pipeline; kind_jobs skips them.
bool kind_draws(int kind) {
  using draw::InstanceKind;
  return kind != static_cast<int>(InstanceKind::ScopeEnd) && kind != static_cast<int>(InstanceKind::EffectSlot) &&
         kind != static_cast<int>(InstanceKind::BackdropBlur);
}

// Compares only the length both have: spans of 3 and 5 instances are equal if the first 3 are, and
// an empty one equals anything. A caller to whom length matters must compare it as well. The
// comparison is by bytes, so 0.0 and -0.0 differ.
bool instances_equal(std::span<const draw::Instance> a, std::span<const draw::Instance> b) {
  const std::size_t n = std::min(a.size(), b.size());
  // The test for zero keeps the possibly null pointers of empty spans away from memcmp.
  return n == 0 || std::memcmp(a.data(), b.data(), n * sizeof(draw::Instance)) == 0;
}

// What tells one shader from another: its words and entry points.
struct ShaderKey {
  // The words are copied, so the key does not depend on the caller's spans and two shaders compare
  // by content, wherever their words lie.
  std::vector<std::uint32_t> vertex;
  std::vector<std::uint32_t> fragment;
  std::vector<std::uint32_t> composite_vertex;
  std::string vertex_entry;
  std::string fragment_entry;
  bool springs = false;
  // Functions compare by address, unlike the words above.
  UberShader::KindStage kind_vertex = nullptr;
  UberShader::KindStage kind_fragment = nullptr;

  explicit ShaderKey(const UberShader& s)
      : vertex(s.vertex.begin(), s.vertex.end()),
        fragment(s.fragment.begin(), s.fragment.end()),
        composite_vertex(s.composite_vertex.begin(), s.composite_vertex.end()),
        vertex_entry(s.vertex_entry),
        fragment_entry(s.fragment_entry),
        springs(s.springs),
        kind_vertex(s.kind_vertex),
        kind_fragment(s.kind_fragment) {}
  friend bool operator==(const ShaderKey&, const ShaderKey&) = default;
};

// Shared by renderers and their compiling threads. After construction only two things change: the
// list of pipelines, under lock_, and the modules of the kinds, under modules_lock_.
class UberSet {
 public:
  UberSet(std::shared_ptr<vk::Device> device, const UberShader& shader)
      : device_(std::move(device)), key_(shader), group_layout_(uber_bind_group_layout(device_)) {
    std::vector<std::shared_ptr<vk::BindGroupLayout>> groups{group_layout_};
    if (shader.springs) {
      springs_layout_ = spring_bind_group_layout(device_);
      groups.push_back(springs_layout_);
    }
    layout_ = std::make_shared<vk::PipelineLayout>(device_, "", groups);
    modules_.vertex = std::make_shared<vk::ShaderModule>(device_, "uber", shader.vertex);
    // Stages that point at the same words share one module.
    modules_.fragment = shader.fragment.data() == shader.vertex.data()
                            ? modules_.vertex
                            : std::make_shared<vk::ShaderModule>(device_, "uber", shader.fragment);
    if (!shader.composite_vertex.empty()) {
      composite_vertex_ = std::make_shared<vk::ShaderModule>(device_, "uber", shader.composite_vertex);
    }
  }

  // The renderers' set for `shader` on `device`, made when none lives.
  static std::shared_ptr<UberSet> of(const std::shared_ptr<vk::Device>& device, const UberShader& shader) {
    struct Entry {
      // Weak on both sides: the list keeps neither devices nor sets alive, and a set goes when its
      // last renderer does.
      std::weak_ptr<vk::Device> device;
      std::weak_ptr<UberSet> set;
    };
    static std::mutex lock;
    // Never destroyed, so the list is still there for a call made while the program's statics are
    // being torn down.
    static std::vector<Entry>& sets = *std::make_unique<std::vector<Entry>>().release();
    // Copies all the shader's words, hence before the lock is taken.
    const ShaderKey key(shader);
    const std::lock_guard guard(lock);
    std::erase_if(sets, [](const Entry& e) { return e.set.expired(); });
    for (const Entry& e : sets) {
      // Locking the weak pointer, not comparing addresses, keeps a new device from being taken for
      // a dead one that had the same address.
      if (e.device.lock() != device) continue;
      std::shared_ptr<UberSet> set = e.set.lock();
      // The set can still expire after the sweep above, as renderers let go of it without this
      // lock.
      if (set && set->key_ == key) return set;
    }
    // Built with the lock held, so two renderers that ask at once get the same set.
    auto set = std::make_shared<UberSet>(device, shader);
    sets.push_back({.device = device, .set = set});
    return set;
  }

  // The pipeline for a target format, blend, stage and kind, compiled on first need; one
  // asked for while another thread compiles it is waited for.
  std::shared_ptr<vk::RenderPipeline> pipeline(vk::TextureFormat format, bool additive, bool composite, int kind) {
    std::promise<std::shared_ptr<vk::RenderPipeline>> compiled;
    std::optional<std::shared_future<std::shared_ptr<vk::RenderPipeline>>> ready;
    {
      // The first to ask lists a future for the pipeline while it holds the lock; whoever comes
      // later finds that entry and does not compile again.
      const std::lock_guard guard(lock_);
      if (const Made* m = find(format, additive, composite, kind)) {
        // The future is copied, as the entry may move in the list once the lock is gone.
        ready = m->pipeline;
      } else {
        made_.push_back({.format = format,
                         .additive = additive,
                         .composite = composite,
                         .kind = kind,
                         .pipeline = compiled.get_future().share()});
      }
    }
    // Waits outside the lock, so other pipelines can be looked up or listed meanwhile.
    if (ready) return ready->get();
    // Compiled without the lock, which lets threads work on different pipelines at the same time.
    auto pipeline = create(format, additive, composite, kind);
    compiled.set_value(pipeline);
    return pipeline;
  }

  // Whether any renderer of the set made that pipeline or is compiling it.
  bool made(vk::TextureFormat format, bool additive, bool composite, int kind) {
    const std::lock_guard guard(lock_);
    return find(format, additive, composite, kind) != nullptr;
  }

  const std::shared_ptr<vk::BindGroupLayout>& group_layout() const { return group_layout_; }
  const std::shared_ptr<vk::BindGroupLayout>& springs_layout() const { return springs_layout_; }
  const std::shared_ptr<vk::PipelineLayout>& layout() const { return layout_; }

 private:
  // The modules compiled for one kind, made on first need; none when the shader has no
  // such stages or the kind none of its own.
  std::optional<UberModules> kind_modules(int kind) {
    // Without modules of its own, a kind is compiled by create() from the every-kind ones with a
    // constant.
    if (kind == ANY_KIND || key_.kind_vertex == nullptr || key_.kind_fragment == nullptr) return std::nullopt;
    const std::span<const std::uint32_t> vertex = key_.kind_vertex(kind);
    const std::span<const std::uint32_t> fragment = key_.kind_fragment(kind);
    // Both stages or neither: one alone is not used.
    if (vertex.empty() || fragment.empty()) return std::nullopt;
    // Two threads may compile the same kind for different formats; the lock lets one make the
    // modules and the other find them.
    const std::lock_guard guard(modules_lock_);
    // Apart from ANY_KIND, sent back above, the kind must lie below KIND_COUNT; the callers see to
    // that.
    UberModules& slot = kind_modules_[static_cast<std::size_t>(kind)];
    // The vertex module stands for both, since the two are set together under the lock.
    if (!slot.vertex) {
      slot.vertex = std::make_shared<vk::ShaderModule>(device_, "uber", vertex);
      slot.fragment = std::make_shared<vk::ShaderModule>(device_, "uber", fragment);
    }
    return slot;
  }

  std::shared_ptr<vk::RenderPipeline> create(vk::TextureFormat format, bool additive, bool composite, int kind) {
    // True only for the composites of a springs shader, which take the plain vertex stage and its
    // entry "vs". Their fragment stage is then the every-kind one, told the layer kind by the
    // constant.
    const bool plain = composite && composite_vertex_;
    // A kind's own stages leave the other kinds out before the driver sees them; the
    // every-kind module takes the kind as a constant where there are none.
    const std::optional<UberModules> own = plain ? std::nullopt : kind_modules(kind);
    std::vector<vk::SpecConstant> constants;
    if (kind != ANY_KIND && !own) constants.push_back({.id = KIND_CONSTANT, .value = kind});
    // Refers to `own` or to the member, both of which outlive the descriptor built below.
    const UberModules& modules = own ? *own : modules_;
    return std::make_shared<vk::RenderPipeline>(
        device_, vk::RenderPipelineDesc{.label = "uber",
                                        .layout = layout_,
                                        .vertex = {plain ? composite_vertex_ : modules.vertex,
                                                   plain ? "vs" : key_.vertex_entry, constants},
                                        .fragment = {modules.fragment, key_.fragment_entry, constants},
                                        .buffers = {instance_layout()},
                                        .topology = vk::Topology::TriangleStrip,
                                        .format = format,
                                        .blend = additive ? vk::BLEND_ADDITIVE : vk::BLEND_PREMULTIPLIED});
  }

  struct Made;
  // Call with lock_ held, and drop the pointer before releasing it: a later push_back may move the
  // entries.
  const Made* find(vk::TextureFormat format, bool additive, bool composite, int kind) const {
    const auto it = std::find_if(made_.begin(), made_.end(), [&](const Made& m) {
      return m.format == format && m.additive == additive && m.composite == composite && m.kind == kind;
    });
    return it == made_.end() ? nullptr : &*it;
  }

  struct Made {
    vk::TextureFormat format;
    bool additive = false;
    bool composite = false;
    int kind = ANY_KIND;
    std::shared_future<std::shared_ptr<vk::RenderPipeline>> pipeline;
  };

  // Declared before the layouts because members are made in this order and the group layout is
  // created from it.
  std::shared_ptr<vk::Device> device_;
  ShaderKey key_;
  std::shared_ptr<vk::BindGroupLayout> group_layout_;
  std::shared_ptr<vk::BindGroupLayout> springs_layout_;
  std::shared_ptr<vk::ShaderModule> composite_vertex_;  // springs: the plain vertex stage
  std::shared_ptr<vk::PipelineLayout> layout_;
  UberModules modules_;
  std::mutex modules_lock_;  // the kinds' modules, made by the threads that compile their pipelines
  std::array<UberModules, KIND_COUNT> kind_modules_;
  std::mutex lock_;
  std::vector<Made> made_;
};

// Compiles no pipeline; the slots are filled by prepare_frame or on first use. Encoding to sRGB is
// asked of the shader side only where the format does not do it itself.
UberPipelines::UberPipelines(std::shared_ptr<vk::Device> device, vk::TextureFormat format, const UberShader& shader)
    : set_(UberSet::of(device, shader)), format_(format), srgb_encode_(!vk::is_srgb(format)) {}

// Runs on several threads at once during prepare_frame. That works because it changes nothing in
// this object, and the set locks its own list.
std::shared_ptr<vk::RenderPipeline> UberPipelines::make(vk::TextureFormat format, bool additive, bool composite,
                                                        int kind) const {
  // A composite draws nothing but its layer's one kind-8 record.
  return set_->pipeline(format, additive, composite, composite ? static_cast<int>(draw::InstanceKind::Layer) : kind);
}

namespace {

// Runs every job at once: the first here, each other on a thread of its own (or here
// when no thread can be had), all joined before this returns.
void run_side_by_side(std::vector<std::function<void()>>& jobs) {
  {
    // This inner scope ends by joining the threads, so the trim below runs after the last job is
    // done.
    std::vector<std::jthread> threads;
    for (std::size_t i = 1; i < jobs.size(); ++i) {
      try {
        // The thread gets a copy of the job, whose captured references still lead to the caller's
        // slots.
        threads.emplace_back(jobs[i]);
      } catch (const std::system_error&) {
        jobs[i]();
      }
    }
    // Last, so the other threads are already working while this one does its share.
    if (!jobs.empty()) jobs[0]();
  }
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
  // Each compiling thread took a heap arena of its own, and the compiler's scratch
  // memory, freed, stays resident there (the heap keeps what it frees): give it back.
  // Under the address sanitizer the heap is not glibc's, whose trim then reads arenas
  // that were never set up.
  if (jobs.size() > 1) malloc_trim(0);
#endif
}

}  // namespace

// Finds the set or adds an empty one. Do not keep the reference across a call that may add another
// set.
UberPipelines::KindSet& UberPipelines::kind_set(vk::TextureFormat format, bool additive) {
  const auto it = std::find_if(kinds_.begin(), kinds_.end(),
                               [&](const KindSet& k) { return k.format == format && k.additive == additive; });
  if (it != kinds_.end()) return *it;
  return kinds_.emplace_back(KindSet{.format = format, .additive = additive, .pipelines = {}});
}

const std::shared_ptr<vk::RenderPipeline>& UberPipelines::kind_pipeline(vk::TextureFormat format, int kind,
                                                                        bool additive) {
  // ANY_KIND and out-of-range values get the every-kind pipeline, which also keeps them from
  // indexing the slots.
  if (kind < 0 || kind >= KIND_COUNT) return additive ? dissolve_pipeline() : pipeline_for(format);
  if (additive) {
    (void)dissolve_pipeline();
  } else {
    check_format(format);
  }
  std::shared_ptr<vk::RenderPipeline>& slot = kind_set(format, additive).pipelines[static_cast<std::size_t>(kind)];
  // Reached with an empty slot only if prepare_frame did not cover this kind; the compile then
  // holds up the calling thread.
  if (!slot) slot = make(format, additive, false, kind);
  return slot;
}

namespace {

// A layer record opens its scope, and a scope is drawn by its layer's composite pipeline
// or inline: no frame draws a layer record with the kind's own pipeline.
constexpr int kLayerKind = static_cast<int>(draw::InstanceKind::Layer);

}  // namespace

void UberPipelines::kind_jobs(std::span<const TargetNeeds> targets, bool dissolve,
                              std::vector<std::function<void()>>& jobs) {
  // Called every frame: a frame whose kinds are all made allocates nothing here.
  std::uint32_t every = 0;
  // Layers drawn into the dissolve target may come from any of the targets, so it needs the union
  // of their kinds: 0b001 and 0b100 give 0b101.
  for (const TargetNeeds& t : targets) every |= t.kinds;
  const auto each_target = [&](const auto& visit) {
    for (const TargetNeeds& t : targets) visit(t.format, false, t.kinds);
    if (dissolve) visit(vk::TextureFormat::Rgba16Float, true, every);
  };
  // A first pass only to create the sets: the second takes references to their slots, which adding
  // a set could move.
  each_target([this](vk::TextureFormat format, bool additive, std::uint32_t) { (void)kind_set(format, additive); });
  // Every set exists now, so the slots stay where they are while the jobs fill them.
  each_target([&](vk::TextureFormat format, bool additive, std::uint32_t kinds) {
    KindSet& set = kind_set(format, additive);
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
      std::shared_ptr<vk::RenderPipeline>& slot = set.pipelines[static_cast<std::size_t>(kind)];
      // Bit n of the mask stands for kind n, so 0b101 asks for kinds 0 and 2. A slot already
      // filled adds no job.
      if ((kinds & (1u << kind)) == 0 || !kind_draws(kind) || kind == kLayerKind || slot) continue;
      // Leaves out gradients, whose bit queues nothing; the rectangle bit must be set for their
      // pipeline to be prepared.
      if (pipeline_kind(static_cast<float>(kind)) != kind) continue;  // drawn by another kind's pipeline
      // Each job writes a slot of its own and needs no lock, provided no format appears twice in
      // `targets`.
      jobs.emplace_back([this, &slot, format, additive, kind] { slot = make(format, additive, false, kind); });
    }
  });
}

// Asks the shared set, not this renderer's slots, so it is also true for a pipeline that another
// renderer made or is still compiling.
bool UberPipelines::shared_kind(vk::TextureFormat format, int kind) const {
  return set_->made(format, false, false, kind);
}

const std::shared_ptr<vk::BindGroupLayout>& UberPipelines::bind_group_layout() const { return set_->group_layout(); }
const std::shared_ptr<vk::PipelineLayout>& UberPipelines::pipeline_layout() const { return set_->layout(); }
const std::shared_ptr<vk::BindGroupLayout>& UberPipelines::springs_layout() const { return set_->springs_layout(); }

// The current format comes first, then the others in no fixed order, as add_format rearranges
// them.
std::vector<vk::TextureFormat> UberPipelines::formats() const {
  std::vector<vk::TextureFormat> out{format_};
  for (const auto& [f, p] : others_) out.push_back(f);
  return out;
}

// Makes `format` the current one and keeps the former with its pipeline among the others; false if
// nothing changed. With A current and B, C as others, adding B leaves C, A as others and B
// current.
bool UberPipelines::add_format(vk::TextureFormat format) {
  if (format == format_) return false;
  // Stays null for a format not seen before, whose pipeline is then compiled on first use.
  std::shared_ptr<vk::RenderPipeline> next;
  const auto it = std::find_if(others_.begin(), others_.end(), [&](const auto& e) { return e.first == format; });
  if (it != others_.end()) {
    // Taken out first, since the slot is overwritten next.
    next = std::move(it->second);
    *it = std::move(others_.back());  // the last entry moves into the slot
    others_.pop_back();
  }
  others_.emplace_back(format_, std::move(pipeline_));
  format_ = format;
  pipeline_ = std::move(next);
  srgb_encode_ = !vk::is_srgb(format);
  return true;
}

// Adds the format without a pipeline and leaves the current one as it is; a format already known
// keeps what it has.
void UberPipelines::ensure_format(vk::TextureFormat format) {
  if (format == format_) return;
  if (std::any_of(others_.begin(), others_.end(), [&](const auto& e) { return e.first == format; })) return;
  others_.emplace_back(format, nullptr);
}

// Needs no add_format first: a composite still missing is compiled here, on the calling thread.
const std::shared_ptr<vk::RenderPipeline>& UberPipelines::layer_pipeline(vk::TextureFormat format) {
  for (const auto& [f, p] : composites_) {
    if (f == format) return p;
  }
  composites_.emplace_back(format, make(format, false, true));
  return composites_.back().second;
}

void UberPipelines::ensure_dissolve() {
  if (dissolve_) return;
  // The first draws a dissolve layer's contents, the second composites layers into it.
  dissolve_ = std::pair{make(vk::TextureFormat::Rgba16Float, true), make(vk::TextureFormat::Rgba16Float, true, true)};
}

// A composite or dissolve pipeline to be compiled. A job fills `made` on its thread, and
// keep_layers stores it afterwards.
struct UberPipelines::LayerJob {
  vk::TextureFormat format;
  bool additive = false;
  bool composite = false;
  std::shared_ptr<vk::RenderPipeline> made;
};

// Turns one mask for all formats into needs per format. For formats {A}, with `targets` set and
// only A known before, the result is A with the kinds and a composite, then rgba16float with a
// composite and no kinds.
void UberPipelines::prepare_frame(bool targets, bool dissolve, std::span<const vk::TextureFormat> formats,
                                  std::uint32_t kinds) {
  // A layer target is drawn in rgba16float, which becomes one of the formats, and every
  // format gets its composite.
  if (targets) ensure_format(vk::TextureFormat::Rgba16Float);
  std::vector<TargetNeeds> needs;
  for (const vk::TextureFormat f : formats) needs.push_back({.format = f, .kinds = kinds});
  if (targets) {
    for (const vk::TextureFormat f : this->formats()) {
      // A format already listed only gets its flag set; a second entry would queue its kinds
      // twice.
      const auto it = std::find_if(needs.begin(), needs.end(), [&](const TargetNeeds& n) { return n.format == f; });
      if (it == needs.end()) {
        needs.push_back({.format = f, .composite = true});
      } else {
        it->composite = true;
      }
    }
  }
  prepare_frame(needs, dissolve);
}

void UberPipelines::prepare_frame(std::span<const TargetNeeds> targets, bool dissolve) {
  for (const TargetNeeds& t : targets) ensure_format(t.format);
  // Complete before the jobs below take the addresses of its elements; growing it later would
  // leave them dangling.
  std::vector<LayerJob> layers = layer_jobs(targets, dissolve);
  std::vector<std::function<void()>> runs;
  for (LayerJob& job : layers) {
    runs.emplace_back([this, &job] { job.made = make(job.format, job.additive, job.composite); });
  }
  kind_jobs(targets, dissolve, runs);
  // Returns once all jobs are joined, so the results can be stored without a lock.
  run_side_by_side(runs);
  keep_layers(layers);
}

// Lists only what is missing, so once everything is made a frame adds no job here.
std::vector<UberPipelines::LayerJob> UberPipelines::layer_jobs(std::span<const TargetNeeds> targets,
                                                               bool dissolve) const {
  std::vector<LayerJob> jobs;
  const auto has_composite = [&](vk::TextureFormat f) {
    return std::any_of(composites_.begin(), composites_.end(), [&](const auto& e) { return e.first == f; });
  };
  for (const TargetNeeds& t : targets) {
    if (t.composite && !has_composite(t.format)) jobs.push_back({.format = t.format, .composite = true});
  }
  // Both pipelines of the pair are queued together, because keep_layers stores them only as a
  // pair.
  if (dissolve && !dissolve_) {
    jobs.push_back({.format = vk::TextureFormat::Rgba16Float, .additive = true});
    jobs.push_back({.format = vk::TextureFormat::Rgba16Float, .additive = true, .composite = true});
  }
  return jobs;
}

// Runs on the calling thread after the join, since it appends to lists the jobs must not touch.
void UberPipelines::keep_layers(std::vector<LayerJob>& jobs) {
  std::shared_ptr<vk::RenderPipeline> additive;
  std::shared_ptr<vk::RenderPipeline> additive_composite;
  for (LayerJob& job : jobs) {
    if (job.additive) {
      (job.composite ? additive_composite : additive) = std::move(job.made);
    } else {
      composites_.emplace_back(job.format, std::move(job.made));
    }
  }
  if (additive && additive_composite) dissolve_ = std::pair{std::move(additive), std::move(additive_composite)};
}

// Unlike the other lookups it cannot compile: ensure_dissolve or a prepare_frame with `dissolve`
// has to come first.
const std::shared_ptr<vk::RenderPipeline>& UberPipelines::dissolve_pipeline() const {
  if (!dissolve_) base::fatal("prepared dissolve");
  return dissolve_->first;
}

// A template so that const and non-const callers each get a pointer of their own constness. Null
// means the format was never added; a pointer to an empty slot means it was added but not compiled
// yet.
template <class Self>
auto UberPipelines::every_kind_slot(Self& self, vk::TextureFormat format) -> decltype(&self.pipeline_) {
  if (format == self.format_) return &self.pipeline_;
  for (auto& [f, p] : self.others_) {
    if (f == format) return &p;
  }
  return nullptr;
}

// Satisfied by an added format even if its every-kind pipeline is not compiled.
void UberPipelines::check_format(vk::TextureFormat format) const {
  if (every_kind_slot(*this, format) == nullptr) base::fatal("Renderer::add_format first");
}

// Looks only at this renderer's slots, and tests the range of `kind` before using it as an index.
bool UberPipelines::has_kind(vk::TextureFormat format, int kind, bool additive) const {
  const auto it = std::find_if(kinds_.begin(), kinds_.end(),
                               [&](const KindSet& k) { return k.format == format && k.additive == additive; });
  return it != kinds_.end() && kind >= 0 && kind < KIND_COUNT && it->pipelines[static_cast<std::size_t>(kind)];
}

bool UberPipelines::has_every_kind(vk::TextureFormat format) const {
  const auto* slot = every_kind_slot(*this, format);
  return slot != nullptr && *slot != nullptr;
}

// Compiles into the slot on first use, so the reference returned is never to an unfilled slot.
const std::shared_ptr<vk::RenderPipeline>& UberPipelines::pipeline_for(vk::TextureFormat format) {
  std::shared_ptr<vk::RenderPipeline>* slot = every_kind_slot(*this, format);
  if (slot == nullptr) base::fatal("Renderer::add_format first");
  if (!*slot) *slot = make(format, false);
  return *slot;
}

}  // namespace kelp::gpu::shaders
