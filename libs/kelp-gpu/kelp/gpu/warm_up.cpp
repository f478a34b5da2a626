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
      // A window that needs a pipeline being compiled here waits for it. Made here: the
      // layer composite into the windows' format, which any frame with a layer draws with
      // (the one into the layers' own format only a layer inside another needs).
      // A frame's kinds are left to the frame, which knows which it draws: the device is
      // ready only shortly before the first frame asks, and on a software device each
      // pipeline nobody draws with is megabytes of compiled code kept for nothing. The
      // every-kind pipeline, which draws only what is no whole kind, waits for such an
      // instance.
      pipelines_.emplace(context_->device, *format);
      const shaders::UberPipelines::TargetNeeds needs{.format = *format, .composite = true};
      pipelines_->prepare_frame(std::span(&needs, 1), false);
    });
    locked.wait();
  } catch (const std::system_error&) {
    // Without a thread the first window makes the instance itself.
  }
}

}  // namespace kelp::gpu
