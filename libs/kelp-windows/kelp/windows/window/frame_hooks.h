#pragma once
// What a window's declaration may hook into its frames: a report of every
// frame drawn, found unchanged or asked for (with the display's refresh rate
// and the frame's timing), a drawing of its own in place of the renderer's,
// and a listener of every presented frame with the interaction it closed.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kelp/gpu/context.h"
#include "kelp/gpu/vk/encoder.h"
#include "kelp/gpu/vk/format.h"
#include "kelp/gpu/vk/resources.h"
#include "kelp/windows/host_clock.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::windows {

// One report of the frame hook.
struct FrameHookReport {
  std::optional<double> refresh_hz;
  // The frame's work (from its start until drawing began) and the rest of
  // its time until the event; present together with `start`.
  std::optional<double> work_ms;
  std::optional<double> rest_ms;
  std::optional<Instant> event;
  std::optional<Instant> second;
  std::optional<Instant> start;
  std::shared_ptr<const std::string> key;
  std::uint64_t sequence = 0;
  // 0: a frame was drawn and its GPU work submitted; 1: a frame was due but
  // not drawn, its display list being the one on screen; 2: the host was
  // asked to redraw and drew nothing.
  std::uint8_t kind = 0;
};

// The declaration's report hook, kept by the window host.
struct FrameHook {
  std::function<void(const FrameHookReport&)> report;
  // The window's display's refresh rate, when known (read on every drawn frame).
  std::optional<double> refresh_hz;
  std::shared_ptr<const std::string> key;
  std::uint64_t count = 0;
};

// A frame's start and work, for a drawn frame's report.
struct FrameTiming {
  Instant start;
  double work_ms = 0;
  double rest_ms = 0;
};

// Calls the hook once with a report of `kind` (nothing without a hook).
void invoke_host_callback(FrameHook* hook, std::uint8_t kind, std::optional<Instant> event,
                          std::optional<Instant> second, std::optional<FrameTiming> timing);
// A drawn frame: its start, the work until drawing began, and the event right
// after its submission; the rest is the time from the start to the event
// beyond the work. Nothing without an event.
void report_drawn_frame(FrameHook* hook, std::optional<Instant> event, std::optional<Instant> second, Instant start,
                        double work_ms);
// A due frame that was not drawn, being the one on screen.
void report_unchanged_frame(FrameHook* hook, std::optional<Instant> second);

// What a drawing of the declaration's own gets for one frame.
struct FrameDrawing {
  const gpu::GpuContext& gpu;
  gpu::vk::CommandEncoder& encoder;
  const std::shared_ptr<gpu::vk::TextureView>& target;
  gpu::vk::TextureFormat format;
  std::uint32_t width = 0, height = 0;
  // Seconds since the runtime's clock origin, and the time the frame advanced.
  double time = 0;
  double advanced = 0;
  runtime::Runtime& runtime;
};

// A window that draws its frames itself instead of through the renderer.
class DrawHook {
 public:
  virtual ~DrawHook() = default;
  // Whether the drawing moves with time: the frame then steps by the time that passed.
  virtual bool wants_frame() = 0;
  // Records the frame into the encoder; true when another frame is wanted.
  virtual bool draw(const FrameDrawing& frame) = 0;
};

// Told of every presented frame, with the interaction the frame ended.
using FrameListener = std::function<void(runtime::Runtime&, const std::optional<ClosedInteraction>&)>;

}  // namespace kelp::windows
