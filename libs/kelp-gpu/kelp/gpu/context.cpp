/*
 * Opens GPU devices and tracks the context that drawing surfaces share. init() picks an adapter,
 * may swap it for one that can show translucent pixels, opens a device on it and, if that fails,
 * tries the remaining adapters. The set-up lock serialises instance creation, init() and
 * shared_context(), so a caller asking for the shared context waits for a set-up under way.
 * share() publishes a context through a weak reference that does not keep it alive.
 */
#include "kelp/gpu/context.h"

#include "kelp/gpu/adapter_choice.h"
#include "kelp/gpu/compositor_gpu.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace kelp::gpu {

// Recursive, so that a thread already holding it for a longer set-up can still call shared(),
// init() or shared_context().
std::recursive_mutex& init_lock() {
  static std::recursive_mutex lock;
  return lock;
}

std::shared_ptr<vk::Instance> shared() {
  std::lock_guard init(init_lock());
  static std::mutex registry_lock;
  // The process's instances stay until the process ends: destroying one from a
  // static destructor unloads the driver while memory it allocated is still
  // held, and nothing runs on the GPU after exit anyway.
  using Registry = std::vector<std::pair<std::uint32_t, std::shared_ptr<vk::Instance>>>;
  static Registry& registry = *std::make_unique<Registry>().release();
  std::lock_guard lock(registry_lock);
  for (const auto& [mask, instance] : registry) {
    if (mask == ALL_BACKENDS) return instance;
  }
  auto instance = vk::Instance::create();
  // Stored while the locks are still held, so two first callers cannot each create an instance.
  registry.emplace_back(ALL_BACKENDS, instance);
  return instance;
}

namespace {

// The mutex guards replacing and reading the weak pointer, which is not atomic by itself.
struct SharedSlot {
  std::mutex lock;
  std::weak_ptr<const GpuContext> last;
};

SharedSlot& shared_slot() {
  static SharedSlot slot;
  return slot;
}

}  // namespace

SharedContext share(const GpuContext& context) {
  // This copies the struct, not the device: the copy shares the same instance, adapter, device and
  // queue. The slot holds it weakly, so a caller that drops the returned share empties the slot at
  // once, unless another thread has taken a share meanwhile.
  auto held = std::make_shared<const GpuContext>(context);
  SharedSlot& slot = shared_slot();
  const std::lock_guard lock(slot.lock);
  slot.last = held;
  return held;
}

SharedContext shared_context() {
  const std::lock_guard init(init_lock());
  SharedSlot& slot = shared_slot();
  const std::lock_guard lock(slot.lock);
  // Null when nothing was shared yet or the last holder has gone.
  return slot.last.lock();
}

namespace {

void log_pipeline_cache(const vk::Device& device) {
  const vk::PipelineCache* cache = device.pipeline_cache_record();
  if (cache == nullptr || !cache->path()) return;
  const char* how = "none yet";
  if (cache->start() == vk::CacheStart::Loaded) how = "loaded";
  if (cache->start() == vk::CacheStart::Refused) how = "refused (not whole, or of another driver); replaced on release";
  std::fprintf(stderr, "kelp: pipeline cache %s: %s\n", cache->path()->c_str(), how);
}

}  // namespace

std::expected<std::pair<std::shared_ptr<vk::Device>, std::shared_ptr<vk::Queue>>, std::string> request_device(
    const std::shared_ptr<vk::Instance>& instance, const vk::Adapter& adapter, std::uint64_t native_features,
    std::uint64_t web_features) {
  // Wanted features are cut down to what the adapter offers, so a missing one does not fail the
  // request: offering 0b0110 when 0b0011 is asked requests 0b0010. Callers must look at the
  // device's features to see what they got. Timestamp queries are requested wherever they are
  // offered.
  const vk::DeviceRequest request{
      .label = "kelp",
      .native_features = adapter.info.native_features & native_features,
      .web_features = adapter.info.web_features & (web_features | vk::FEATURE_TIMESTAMP_QUERY),
      .limits = device_limits(adapter.info),
  };
  auto device = vk::Device::create(instance, adapter, request);
  if (!device) return std::unexpected("no GPU device: " + device.error());
  if (gpu_log_on()) log_pipeline_cache(**device);
  // The queue is built before the next line moves the device pointer out of the result.
  auto queue = std::make_shared<vk::Queue>(*device);
  return std::pair{std::move(*device), std::move(queue)};
}

std::expected<GpuContext, std::string> init(std::shared_ptr<vk::Instance> instance, const Surface* surface,
                                            std::uint64_t native_features, std::uint64_t web_features,
                                            bool translucent) {
  std::lock_guard init(init_lock());
  const std::vector<vk::Adapter> adapters = instance->adapters();
  auto picked = pick_adapter(PickInputs{
      .adapters = adapters,
      .surface = surface,
      .env = AdapterEnv::process(),
      .compositor_gpu = compositor_gpu(),
  });
  if (!picked) return std::unexpected(picked.error());
  for (const auto& line : picked->lines) std::fprintf(stderr, "%s\n", line.c_str());
  const AdapterChoice& choice = log_adapter_choice(picked->choice, picked->preference_involved, picked->count);
  vk::Adapter adapter = choice.adapter;
  // Only choices made automatically, by compositor GPU or lowest power, are reconsidered for
  // translucency; one made for any other reason stands.
  if (surface != nullptr && translucent &&
      (choice.reason == ChoiceReason::CompositorGpu || choice.reason == ChoiceReason::LowestPower)) {
    adapter = choose_for_surface(adapters, *surface, choice);
  }
  auto opened = request_device(instance, adapter, native_features, web_features);
  if (opened) {
    return GpuContext{
        .instance = std::move(instance),
        .adapter = std::make_shared<const vk::Adapter>(adapter),
        .device = std::move(opened->first),
        .queue = std::move(opened->second),
    };
  }
  // Kept because it is what the caller gets if all the others fail too; their own errors are
  // dropped.
  const std::string first_error = opened.error();
  for (const auto& other : adapters) {
    if (other.info.name == adapter.info.name && other.info.backend == adapter.info.backend) continue;
    // No feature bits are required here, as request_device() asks only for what the adapter has.
    // Being able to present, and translucency when wanted, still count.
    if (surface != nullptr && !adapter_suits(other, *surface, {}, translucent)) continue;
    auto retry = request_device(instance, other, native_features, web_features);
    if (!retry) continue;
    std::fprintf(stderr, "kelp: %s (%s) made no device (%s); using %s\n", adapter.info.name.c_str(),
                 std::string(vk::backend_name(adapter.info.backend)).c_str(), first_error.c_str(),
                 other.info.name.c_str());
    return GpuContext{
        .instance = std::move(instance),
        .adapter = std::make_shared<const vk::Adapter>(other),
        .device = std::move(retry->first),
        .queue = std::move(retry->second),
    };
  }
  return std::unexpected(first_error);
}

// Tells whether this already open device can serve another surface. A feature counts against it
// only if the adapter has it and the device was opened without it: adapter 0b111, asked 0b101,
// device 0b001 leaves 0b100, so the answer is no. A bit the adapter lacks is ignored, because a
// new device there could not have it either.
bool GpuContext::suits(const Surface& surface, std::uint64_t native_features, std::uint64_t web_features,
                       bool translucent) const {
  if (!surface.can_present(*adapter)) return false;
  if ((adapter->info.native_features & native_features & ~device->native_features()) != 0) return false;
  if ((adapter->info.web_features & web_features & ~device->web_features()) != 0) return false;
  return !translucent || translucent_alpha_mode(surface, *adapter).has_value();
}

std::string adapter_name(const vk::Device& device) {
  return std::string(LAYER_NAME) + " " + std::string(vk::backend_name(device.adapter().info.backend)) + " on " +
         device.adapter().info.name;
}

}  // namespace kelp::gpu
