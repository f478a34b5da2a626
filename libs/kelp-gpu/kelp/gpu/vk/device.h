#pragma once
// A logical device and its one queue: command submission on a timeline, callbacks
// that run when submitted work is done, and the error sink.

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <vulkan/vulkan.h>

#include "kelp/gpu/vk/instance.h"
#include "kelp/gpu/vk/pipeline_cache.h"

namespace kelp::gpu::vk {

// How a callback tied to submitted work ended.
enum class WorkResult : std::uint8_t {
  Done,       // the work completed
  Failed,     // the device failed (lost) before it completed
  Discarded,  // the commands were never submitted
};
using WorkCallback = std::move_only_function<void(WorkResult)>;

// What the device does with a GPU error: stop the program, or report it once and
// drop the frames it touches.
enum class ErrorPolicy : std::uint8_t { Fatal, ReportOnce };

struct DeviceRequest {
  std::string label;
  std::uint64_t native_features = 0;
  std::uint64_t web_features = 0;
  Limits limits;
};

// Work in flight keeps what it uses alive, and those objects keep the device: whoever
// drops the last context polls (waiting) first, so that the device is released too.
class Device : public std::enable_shared_from_this<Device> {
  struct Key {};

 public:
  Device(Key, std::shared_ptr<Instance> instance, Adapter adapter);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // The error text is the driver's result name.
  static std::expected<std::shared_ptr<Device>, std::string> create(std::shared_ptr<Instance> instance,
                                                                   const Adapter& adapter,
                                                                   const DeviceRequest& request);

  VkDevice handle() const { return device_; }
  const Instance& instance() const { return *instance_; }
  const std::shared_ptr<Instance>& instance_ref() const { return instance_; }
  const Adapter& adapter() const { return adapter_; }
  const Limits& limits() const { return limits_; }
  std::uint64_t native_features() const { return native_features_; }
  std::uint64_t web_features() const { return web_features_; }
  const std::string& label() const { return label_; }
  // Presents may name the rectangles they changed.
  bool incremental_present() const { return incremental_present_; }

  // A memory type index for `bits` with every `need` property (fatal when none).
  std::uint32_t memory_type(std::uint32_t bits, VkMemoryPropertyFlags need) const;
  void name(VkObjectType type, std::uint64_t handle, const std::string& label) const;

  // One recorded command buffer with what must live until it ran.
  struct Work {
    VkCommandPool pool = VK_NULL_HANDLE;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    std::vector<std::shared_ptr<const void>> keep;
    std::vector<WorkCallback> callbacks;
  };
  // Submits in call order; false (and the callbacks told Discarded or Failed) when the
  // device has failed.
  bool submit(Work work);
  // Releases work that was never submitted: its callbacks hear Discarded.
  void discard(Work work);
  // Runs `callback` once all work submitted so far has completed.
  void after_submitted_work(WorkCallback callback);
  // Runs the callbacks of completed work; with `wait`, first waits for all of it.
  void poll(bool wait);
  // True when no submitted work or waiting callback remains (as of the last poll).
  bool idle() const;
  // The timeline value of the last submission and of the last completed one.
  std::uint64_t submitted() const;

  // The error sink.
  void report_error(std::string_view what);
  void set_error_policy(ErrorPolicy policy) { policy_ = policy; }
  ErrorPolicy error_policy() const { return policy_; }
  // Errors reported so far; a frame compares it before and after to know it is spoiled.
  std::uint64_t error_count() const { return errors_.load(std::memory_order_acquire); }
  bool lost() const { return lost_.load(std::memory_order_acquire); }
  // Marks the device lost as the driver would (tests of the failure path).
  void mark_lost(std::string_view why);

  VkCommandPool create_command_pool() const;

  // The cache every pipeline of this device is compiled through (null when the driver
  // has none); it is written to its file when the device is released.
  VkPipelineCache pipeline_cache() const { return pipeline_cache_ ? pipeline_cache_->handle() : VK_NULL_HANDLE; }
  const PipelineCache* pipeline_cache_record() const { return pipeline_cache_.get(); }

 private:
  struct InFlight {
    std::uint64_t serial = 0;
    Work work;
  };
  struct Waiter {
    std::uint64_t serial = 0;
    WorkCallback callback;
  };
  std::uint64_t completed_locked();
  void release(Work& work, WorkResult result);

  std::shared_ptr<Instance> instance_;
  Adapter adapter_;
  Limits limits_;
  std::uint64_t native_features_ = 0;
  std::uint64_t web_features_ = 0;
  std::string label_;
  VkDevice device_ = VK_NULL_HANDLE;
  VkQueue queue_ = VK_NULL_HANDLE;
  VkSemaphore timeline_ = VK_NULL_HANDLE;
  VkPhysicalDeviceMemoryProperties memory_{};
  std::unique_ptr<PipelineCache> pipeline_cache_;
  bool incremental_present_ = false;

  mutable std::mutex mutex_;  // the queue, the timeline and the lists below
  std::uint64_t next_serial_ = 0;
  std::vector<InFlight> in_flight_;
  std::vector<Waiter> waiters_;

#ifdef NDEBUG
  ErrorPolicy policy_ = ErrorPolicy::ReportOnce;
#else
  ErrorPolicy policy_ = ErrorPolicy::Fatal;
#endif
  std::atomic<std::uint64_t> errors_{0};
  std::atomic<bool> lost_{false};
};

}  // namespace kelp::gpu::vk
