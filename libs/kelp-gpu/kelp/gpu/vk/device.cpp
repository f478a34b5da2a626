/*
 * Creates the logical device with one queue and numbers each successful submission with a serial
 * that the GPU signals on a timeline semaphore. submit() stores the work under its serial, and
 * poll() compares those serials with the semaphore's counter, then frees what finished and runs
 * its callbacks. Callbacks for submitted work therefore run only when somebody polls or the device
 * is destroyed. One mutex guards the queue, the serial and both lists. Losing the device makes
 * every serial count as finished, so pending work is handed back as Failed.
 */
#include "kelp/gpu/vk/device.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>
#include <limits>

#include "base/fatal.h"

namespace kelp::gpu::vk {
namespace {

// Codes not listed keep their number, so a result of -9 reads "Vulkan error -9".
std::string result_name(VkResult r) {
  switch (r) {
    case VK_ERROR_OUT_OF_HOST_MEMORY: return "out of host memory";
    case VK_ERROR_OUT_OF_DEVICE_MEMORY: return "out of device memory";
    case VK_ERROR_INITIALIZATION_FAILED: return "initialization failed";
    case VK_ERROR_DEVICE_LOST: return "device lost";
    case VK_ERROR_EXTENSION_NOT_PRESENT: return "extension not present";
    case VK_ERROR_FEATURE_NOT_PRESENT: return "feature not present";
    case VK_ERROR_TOO_MANY_OBJECTS: return "too many objects";
    default: return "Vulkan error " + std::to_string(static_cast<int>(r));
  }
}

}  // namespace

// Only stores its arguments. device_ stays null until create() fills it in, and the destructor
// relies on that to return early when vkCreateDevice fails.
Device::Device(Key, std::shared_ptr<Instance> instance, Adapter adapter)
    : instance_(std::move(instance)), adapter_(std::move(adapter)) {}

std::expected<std::shared_ptr<Device>, std::string> Device::create(std::shared_ptr<Instance> instance,
                                                                  const Adapter& adapter,
                                                                  const DeviceRequest& request) {
  auto self = std::make_shared<Device>(Key{}, std::move(instance), adapter);
  self->limits_ = request.limits;
  self->limits_.timestamp_period = adapter.info.limits.timestamp_period;
  // Features the adapter lacks are dropped without an error: a request of 0b0110 on an adapter
  // with 0b0011 leaves 0b0010. Callers must read the granted set back from the device.
  self->native_features_ = request.native_features & adapter.info.native_features;
  self->web_features_ = request.web_features & adapter.info.web_features;
  self->label_ = request.label;

  const float priority = 1.0f;
  const VkDeviceQueueCreateInfo queue_info{
      .sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO,
      .queueFamilyIndex = adapter.queue_family,
      .queueCount = 1,
      .pQueuePriorities = &priority,
  };
  // The encoder's vkCmdBeginRendering needs dynamicRendering, and the serials need
  // timelineSemaphore. v12 points to v13, so both structs must outlive the vkCreateDevice call.
  VkPhysicalDeviceVulkan13Features v13{
      .sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES,
      .dynamicRendering = VK_TRUE,
  };
  VkPhysicalDeviceVulkan12Features v12{
      .sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES,
      .pNext = &v13,
      .timelineSemaphore = VK_TRUE,
  };
  // Windows present through a swapchain on every adapter that has one.
  std::vector<const char*> extensions;
  {
    std::uint32_t count = 0;
    vkEnumerateDeviceExtensionProperties(adapter.physical, nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> offered(count);
    vkEnumerateDeviceExtensionProperties(adapter.physical, nullptr, &count, offered.data());
    for (const VkExtensionProperties& e : offered) {
      if (std::string_view(e.extensionName) == VK_KHR_SWAPCHAIN_EXTENSION_NAME) {
        extensions.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
      }
    }
    // A present that names the rectangles it changed lets the display server copy
    // only those; taken with the swapchain where the driver offers it.
    const bool swapchain = !extensions.empty();
    // A second pass over the list, because the driver may name this extension before the swapchain
    // one it depends on.
    for (const VkExtensionProperties& e : offered) {
      if (swapchain && std::string_view(e.extensionName) == VK_KHR_INCREMENTAL_PRESENT_EXTENSION_NAME) {
        extensions.push_back(VK_KHR_INCREMENTAL_PRESENT_EXTENSION_NAME);
        self->incremental_present_ = true;
      }
    }
  }
  const VkDeviceCreateInfo info{
      .sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO,
      .pNext = &v12,
      .queueCreateInfoCount = 1,
      .pQueueCreateInfos = &queue_info,
      .enabledExtensionCount = static_cast<std::uint32_t>(extensions.size()),
      .ppEnabledExtensionNames = extensions.data(),
  };
  if (const VkResult r = vkCreateDevice(adapter.physical, &info, nullptr, &self->device_); r != VK_SUCCESS) {
    return std::unexpected(result_name(r));
  }
  vkGetDeviceQueue(self->device_, adapter.queue_family, 0, &self->queue_);
  vkGetPhysicalDeviceMemoryProperties(adapter.physical, &self->memory_);
  // Starting at 0 leaves serial 1 for the first submission, so a next_serial_ of 0 means nothing
  // was submitted yet.
  const VkSemaphoreTypeCreateInfo timeline{
      .sType = VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO,
      .semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE,
      .initialValue = 0,
  };
  const VkSemaphoreCreateInfo sem{.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO, .pNext = &timeline};
  if (const VkResult r = vkCreateSemaphore(self->device_, &sem, nullptr, &self->timeline_); r != VK_SUCCESS) {
    return std::unexpected(result_name(r));
  }
  self->name(VK_OBJECT_TYPE_DEVICE, reinterpret_cast<std::uint64_t>(self->device_), request.label);
  self->pipeline_cache_ = PipelineCache::open(self->device_, adapter.physical);
  return self;
}

// Waits for the GPU first, so that poll() can report finished work as Done; whatever is still
// listed after that hears Failed.
Device::~Device() {
  if (device_ == VK_NULL_HANDLE) return;
  vkDeviceWaitIdle(device_);
  poll(false);
  {
    std::lock_guard lock(mutex_);
    for (auto& f : in_flight_) release(f.work, WorkResult::Failed);
    in_flight_.clear();
  }
  for (auto& w : waiters_) w.callback(WorkResult::Failed);
  waiters_.clear();
  if (timeline_ != VK_NULL_HANDLE) vkDestroySemaphore(device_, timeline_, nullptr);
  // A cache that cannot be written only costs the next start its compiling.
  if (pipeline_cache_) (void)pipeline_cache_->save();
  // The cache belongs to the VkDevice, so it has to go before vkDestroyDevice; left to the member
  // destructors it would go after.
  pipeline_cache_.reset();
  vkDestroyDevice(device_, nullptr);
}

// Returns the lowest index that passes both tests. With bits 0b0110, type 0 is skipped whatever
// its properties, and type 2 is returned if type 1 lacks one of the needed flags.
std::uint32_t Device::memory_type(std::uint32_t bits, VkMemoryPropertyFlags need) const {
  for (std::uint32_t i = 0; i < memory_.memoryTypeCount; ++i) {
    if ((bits & (1u << i)) != 0 && (memory_.memoryTypes[i].propertyFlags & need) == need) return i;
  }
  base::fatal("kelp: no GPU memory type fits");
}

void Device::name(VkObjectType type, std::uint64_t handle, const std::string& label) const {
  instance_->set_name(device_, type, handle, label);
}

VkCommandPool Device::create_command_pool() const {
  const VkCommandPoolCreateInfo info{
      .sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO,
      .flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT,
      .queueFamilyIndex = adapter_.queue_family,
  };
  VkCommandPool pool = VK_NULL_HANDLE;
  if (vkCreateCommandPool(device_, &info, nullptr, &pool) != VK_SUCCESS) return VK_NULL_HANDLE;
  return pool;
}

// The GPU must be done with the commands, since destroying the pool frees them. Callbacks run
// before `keep` is cleared, so the objects the work used are still alive while they run. Call it
// without mutex_ held when callbacks may come back to the device.
void Device::release(Work& work, WorkResult result) {
  if (work.pool != VK_NULL_HANDLE) vkDestroyCommandPool(device_, work.pool, nullptr);
  work.pool = VK_NULL_HANDLE;
  work.commands = VK_NULL_HANDLE;
  for (auto& cb : work.callbacks) cb(result);
  work.callbacks.clear();
  work.keep.clear();
}

bool Device::submit(Work work) {
  std::unique_lock lock(mutex_);
  if (lost()) {
    lock.unlock();
    release(work, WorkResult::Failed);
    return false;
  }
  // The serial is stored in next_serial_ only after vkQueueSubmit succeeds. If 4 was the last one
  // and this submission fails, the next attempt uses 5 again; otherwise a waiting poll() would
  // wait for a value nobody signals. The lock spans both steps because timeline values must rise
  // in queue order.
  const std::uint64_t serial = next_serial_ + 1;
  const VkTimelineSemaphoreSubmitInfo timeline{
      .sType = VK_STRUCTURE_TYPE_TIMELINE_SEMAPHORE_SUBMIT_INFO,
      .signalSemaphoreValueCount = 1,
      .pSignalSemaphoreValues = &serial,
  };
  const VkSubmitInfo info{
      .sType = VK_STRUCTURE_TYPE_SUBMIT_INFO,
      .pNext = &timeline,
      .commandBufferCount = work.commands != VK_NULL_HANDLE ? 1u : 0u,
      .pCommandBuffers = &work.commands,
      .signalSemaphoreCount = 1,
      .pSignalSemaphores = &timeline_,
  };
  const VkResult r = vkQueueSubmit(queue_, 1, &info, VK_NULL_HANDLE);
  if (r != VK_SUCCESS) {
    // Unlocked before the error and the callbacks are handled, because mutex_ is not recursive and
    // a callback may submit or poll.
    lock.unlock();
    if (r == VK_ERROR_DEVICE_LOST) {
      mark_lost("device lost");
    } else {
      report_error("submission failed: " + result_name(r));
    }
    release(work, WorkResult::Failed);
    return false;
  }
  next_serial_ = serial;
  in_flight_.push_back(InFlight{.serial = serial, .work = std::move(work)});
  return true;
}

void Device::discard(Work work) { release(work, WorkResult::Discarded); }

// With nothing pending the callback runs at once, on the calling thread. Otherwise it is tied to
// the current last serial, so later submissions do not delay it.
void Device::after_submitted_work(WorkCallback callback) {
  std::unique_lock lock(mutex_);
  if (next_serial_ == 0 || completed_locked() >= next_serial_) {
    lock.unlock();
    callback(lost() ? WorkResult::Failed : WorkResult::Done);
    return;
  }
  waiters_.push_back(Waiter{.serial = next_serial_, .callback = std::move(callback)});
}

// The caller must hold mutex_. A lost device yields the largest value, which puts every serial at
// or below it.
std::uint64_t Device::completed_locked() {
  std::uint64_t value = 0;
  if (vkGetSemaphoreCounterValue(device_, timeline_, &value) == VK_ERROR_DEVICE_LOST) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return value;
}

std::uint64_t Device::submitted() const {
  std::lock_guard lock(mutex_);
  return next_serial_;
}

// poll() empties the lists before it runs the callbacks, so this can be true while some are still
// running.
bool Device::idle() const {
  std::lock_guard lock(mutex_);
  return in_flight_.empty() && waiters_.empty();
}

// Finished entries move to local lists under the lock and are released after it, so callbacks can
// call the device again. With serials 3, 4 and 5 in flight and the counter at 4, the first two are
// released and 5 stays. Callbacks of the work itself run before the waiters. With `wait` the lock
// is held during the wait, so submissions from other threads block until it ends.
void Device::poll(bool wait) {
  std::vector<InFlight> done;
  std::vector<Waiter> ready;
  {
    std::lock_guard lock(mutex_);
    if (wait && next_serial_ > 0 && !lost()) {
      const VkSemaphoreWaitInfo info{
          .sType = VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO,
          .semaphoreCount = 1,
          .pSemaphores = &timeline_,
          .pValues = &next_serial_,
      };
      if (vkWaitSemaphores(device_, &info, std::numeric_limits<std::uint64_t>::max()) == VK_ERROR_DEVICE_LOST) {
        lost_.store(true, std::memory_order_release);
      }
    }
    const std::uint64_t completed = lost() ? std::numeric_limits<std::uint64_t>::max() : completed_locked();
    std::erase_if(in_flight_, [&](InFlight& f) {
      if (f.serial > completed) return false;
      done.push_back(std::move(f));
      return true;
    });
    std::erase_if(waiters_, [&](Waiter& w) {
      if (w.serial > completed) return false;
      ready.push_back(std::move(w));
      return true;
    });
  }
  const WorkResult result = lost() ? WorkResult::Failed : WorkResult::Done;
  for (auto& f : done) release(f.work, result);
  for (auto& w : ready) w.callback(result);
}

// Only the first error is printed; later ones just raise the count, which encoders compare to find
// out that they are spoiled. Under the Fatal policy the program stops before anything is counted.
void Device::report_error(std::string_view what) {
  if (policy_ == ErrorPolicy::Fatal) base::fatal("kelp: GPU error: " + std::string(what));
  if (errors_.fetch_add(1, std::memory_order_acq_rel) == 0) {
    std::fprintf(stderr, "kelp: GPU error: %.*s; frames that meet it are dropped\n", static_cast<int>(what.size()),
                 what.data());
  }
}

void Device::mark_lost(std::string_view why) {
  // Work still running finishes (or fails at once on a lost device) before it is
  // released as failed.
  vkDeviceWaitIdle(device_);
  // Set before the error is reported, so whoever reacts to the error already sees lost(). Pending
  // work is not released here; the next poll() hands it out as Failed.
  lost_.store(true, std::memory_order_release);
  report_error(why);
}

}  // namespace kelp::gpu::vk
