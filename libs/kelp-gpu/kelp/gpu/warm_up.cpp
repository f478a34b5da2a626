#include "kelp/gpu/warm_up.h"

#include <cstdio>
#include <latch>
#include <mutex>
#include <system_error>
#include <vector>

#include "base/thread_name.h"
#include "kelp/gpu/first_frame.h"
#include "kelp/gpu/pick.h"

namespace kelp::gpu {
namespace {

void log_record(const FirstFrameRecord& record) {
  const std::optional<std::filesystem::path> path = first_frame_path();
  if (!path) return;
  const char* how = "none yet";
  if (record.start == RecordStart::Loaded) how = "loaded";
  if (record.start == RecordStart::Refused) how = "refused (not whole or not sound); replaced after the first frame";
  std::fprintf(stderr, "kelp: first frame record %s: %s\n", path->c_str(), how);
}

// What the warm-up compiles: the layer composite into the windows' format, which any
// frame with a layer draws with, and what the last run's first frame drew.
std::vector<shaders::UberPipelines::TargetNeeds> warm_up_needs(vk::TextureFormat format,
                                                               const std::optional<FrameNeeds>& last) {
  std::vector<shaders::UberPipelines::TargetNeeds> needs{{.format = format, .composite = true}};
  if (!last) return needs;
  for (const shaders::UberPipelines::TargetNeeds& t : last->targets) {
    if (t.format == format) {
      needs.front().kinds |= t.kinds;
    } else {
      needs.push_back(t);
    }
  }
  return needs;
}

}  // namespace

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
      // A window that needs a pipeline being compiled here waits for it. Made here, in
      // one batch: the layer composite into the windows' format (the one into the layers'
      // own format only a layer inside another needs), and the kinds the last run's
      // first frame drew, so the first frame finds them compiled. Without that record
      // the kinds are left to the frame, which knows which it draws: on a software device
      // each pipeline nobody draws with is megabytes of compiled code kept for nothing.
      // The every-kind pipeline, which draws only what is no whole kind, waits for such
      // an instance.
      const FirstFrameRecord last = read_first_frame();
      if (gpu_log_on()) log_record(last);
      pipelines_.emplace(context_->device, *format);
      pipelines_->prepare_frame(warm_up_needs(*format, last.needs), last.needs && last.needs->dissolve);
    });
    locked.wait();
  } catch (const std::system_error&) {
    // Without a thread the first window makes the instance itself.
  }
}

}  // namespace kelp::gpu
