#include "kelp/gpu/warm_up.h"

#include <cstdio>
#include <latch>
#include <mutex>
#include <span>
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

// What the record names for the windows' format and the layers' own: a record written
// while the windows drew in another format (another desktop) names pipelines no frame
// of this run would draw with.
std::vector<shaders::UberPipelines::TargetNeeds> for_this_run(const FrameNeeds& needs, vk::TextureFormat format) {
  std::vector<shaders::UberPipelines::TargetNeeds> out;
  for (const shaders::UberPipelines::TargetNeeds& t : needs.targets) {
    if (t.format == format || t.format == vk::TextureFormat::Rgba16Float) out.push_back(t);
  }
  return out;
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
      // A window that needs a pipeline being compiled here waits for it. Made here, first,
      // the kinds and layers the last run's first frame drew, side by side, so that the
      // first frame finds them compiled; then, in a batch of its own, the layer composite
      // into the windows' format (the one into the layers' own format only a layer inside
      // another needs), which any later frame with a layer draws with: the driver
      // compiles side by side only so far, and a composite the first frame does not draw
      // with would hold up those it does. Without the record the kinds are left to the
      // frame, which knows which it draws: on a software device each pipeline nobody
      // draws with is megabytes of compiled code kept for nothing. The every-kind
      // pipeline, which draws only what is no whole kind, waits for such an instance.
      const FirstFrameRecord last = read_first_frame();
      if (gpu_log_on()) log_record(last);
      pipelines_.emplace(context_->device, *format);
      if (last.needs) pipelines_->prepare_frame(for_this_run(*last.needs, *format), last.needs->dissolve);
      const shaders::UberPipelines::TargetNeeds composite{.format = *format, .composite = true};
      pipelines_->prepare_frame(std::span(&composite, 1), false);
    });
    locked.wait();
  } catch (const std::system_error&) {
    // Without a thread the first window makes the instance itself.
  }
}

}  // namespace kelp::gpu
