#pragma once
// Parking of a closed overlay's GPU context and renderer: kept for a while so that the next
// overlay or window reuses the device, its compiled pipelines and atlases instead of making
// new ones; released by a detached watcher thread ("kelp-gpu-parked") at the deadline.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "kelp/gpu/context.h"
#include "kelp/render/renderer.h"

namespace kelp::render::warm {

using Instant = std::chrono::steady_clock::time_point;

// The monotonic clock of a slot and how its watcher waits for a deadline; tests give a
// virtual one whose waits end only when the slot is woken.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Instant now() const = 0;
  virtual void wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Instant deadline) const = 0;
};

std::shared_ptr<const Clock> steady_clock();

struct ParkedGpu {
  gpu::GpuContext context;
  std::unique_ptr<Renderer> renderer;
  Instant deadline;
};

struct Taken {
  gpu::GpuContext context;
  std::unique_ptr<Renderer> renderer;
};

// One parking slot. The process has one (the free functions below); tests make their own.
class ParkingSlot {
 public:
  explicit ParkingSlot(std::shared_ptr<const Clock> clock = steady_clock());

  void park(gpu::GpuContext context, std::unique_ptr<Renderer> renderer, std::chrono::seconds seconds,
            std::chrono::nanoseconds nanos);
  std::optional<Taken> take();
  void discard();
  // Wakes the watchers so they read the clock again (a virtual clock's advance).
  void wake();
  // Parks released by a watcher at their deadline so far; waits until at least `count`.
  void wait_released(std::uint64_t count) const;
  bool parked() const;

 private:
  struct State;
  static void watch_deadline(const std::shared_ptr<State>& state);
  std::shared_ptr<State> state_;
};

// The process's slot.
void park(gpu::GpuContext context, std::unique_ptr<Renderer> renderer, std::chrono::seconds seconds,
          std::chrono::nanoseconds nanos);
std::optional<Taken> take();
void discard();

}  // namespace kelp::render::warm
