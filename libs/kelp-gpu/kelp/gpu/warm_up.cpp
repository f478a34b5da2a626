#include "kelp/gpu/warm_up.h"

#include <latch>
#include <mutex>
#include <span>
#include <system_error>

#include "base/thread_name.h"

namespace kelp::gpu {

GpuWarmUp::GpuWarmUp(std::optional<vk::TextureFormat> format) {
  // The thread holds the set-up lock before this returns: whoever asks next waits for it.
  std::latch locked(1);
  try {
    thread_ = std::jthread([this, format, &locked] {
      base::name_this_thread("kelp-gpu-start");
      {
        // Under the set-up lock, so a window's set-up finds the adapters listed and,
        // with a format, the device made.
        const std::lock_guard init_guard(init_lock());
        locked.count_down();
        const std::shared_ptr<vk::Instance> instance = shared();
        (void)instance->adapters();
        if (!format) return;
        auto made = init(instance, nullptr, 0, 0, false);
        if (!made) return;  // the window's own set-up says why
        context_ = share(*made);
      }
      // A window that needs a pipeline being compiled here waits for it. The every-kind
      // pipeline comes first and alone: a renderer made meanwhile waits for it, and lays
      // out its first frame while the others compile.
      pipelines_.emplace(context_->device, *format);
      // Frames draw each kind with its own pipeline. Those of the windows' format are
      // made here, side by side with the layers' (a frame waits for all it draws with);
      // a layer's kinds wait for the first layer, as each costs some megabytes of
      // compiled code on a software device.
      pipelines_->prepare_frame(true, false, std::span(&*format, 1), shaders::ALL_KINDS);
    });
    locked.wait();
  } catch (const std::system_error&) {
    // Without a thread the first window makes the instance itself.
  }
}

}  // namespace kelp::gpu
