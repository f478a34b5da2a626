#pragma once
// The GPU's start on a thread of its own, while the program builds its state and its
// windows. The driver loader's first call opens every installed driver (tens of
// milliseconds), a device takes more, and a software driver compiles each pipeline for
// tens of milliseconds more: a program that starts this early has it done, or under
// way, when its first window asks. The thread holds the set-up lock by the time the
// constructor returns. The thread makes the registered instance and lists
// its adapters; given the format windows draw in, it also opens the device a window
// would get (under the set-up lock, so a window that asks meanwhile waits for it and
// takes it), makes it the shared context, and compiles the layer composite into that
// format and the pipelines the record of the last run's first frame names (first_frame.h),
// which it keeps while it lives. Joined on destruction.

#include <memory>
#include <optional>
#include <thread>

#include "kelp/gpu/context.h"
#include "kelp/gpu/shaders/pipelines.h"
#include "kelp/gpu/vk/format.h"

namespace kelp::gpu {

class GpuWarmUp {
 public:
  explicit GpuWarmUp(std::optional<vk::TextureFormat> format = std::nullopt);
  GpuWarmUp(const GpuWarmUp&) = delete;
  GpuWarmUp& operator=(const GpuWarmUp&) = delete;

 private:
  SharedContext context_;
  std::optional<shaders::UberPipelines> pipelines_;
  std::jthread thread_;  // last, so it is joined before what it fills goes
};

}  // namespace kelp::gpu
