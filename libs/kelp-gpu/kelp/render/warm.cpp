/*
 * Keeps at most one GPU context and renderer parked until they are taken, discarded or past their
 * deadline. park() fills the slot and starts a detached watcher, which sleeps on a condition
 * variable and releases the pair when the clock reaches the deadline. Slot and watchers share one
 * State, and its mutex guards the parked pair and the release count. Whatever empties the slot
 * notifies the condition variable so that a sleeping watcher can end early.
 */
#include "kelp/render/warm.h"

#include <pthread.h>

#include <system_error>
#include <thread>

#include "base/fatal.h"
#include "base/thread_name.h"

namespace kelp::render::warm {
namespace {

class SteadyClock final : public Clock {
 public:
  Instant now() const override { return std::chrono::steady_clock::now(); }
  void wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Instant deadline) const override {
    // May return before the deadline, on a notify or spuriously; the watcher's loop reads the
    // clock again each time.
    cv.wait_until(lock, deadline);
  }
};

}  // namespace

std::shared_ptr<const Clock> steady_clock() {
  static const auto clock = std::make_shared<const SteadyClock>();
  return clock;
}

// Held by shared_ptr from the slot and each watcher, so a detached watcher can still use it after
// the ParkingSlot is gone.
struct ParkingSlot::State {
  std::shared_ptr<const Clock> clock;
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::optional<ParkedGpu> slot;
  // Counts deadline releases alone; take() and discard() leave it as it is.
  std::uint64_t released = 0;
  mutable std::condition_variable released_changed;
};

ParkingSlot::ParkingSlot(std::shared_ptr<const Clock> clock) : state_(std::make_shared<State>()) {
  state_->clock = std::move(clock);
}

void ParkingSlot::park(gpu::GpuContext context, std::unique_ptr<Renderer> renderer, std::chrono::seconds seconds,
                       std::chrono::nanoseconds nanos) {
  // Nothing parked may still be in use by the GPU.
  context.device->poll(true);
  if (renderer->holds_surface_renderer()) return;  // released here, never parked
  {
    std::unique_lock lock(state_->mutex);
    if (state_->slot) {
      lock.unlock();
      return;  // the earlier park and its deadline stay; the new objects go
    }
    const Instant now = state_->clock->now();
    const auto span = std::chrono::duration_cast<Instant::duration>(seconds) +
                      std::chrono::duration_cast<Instant::duration>(nanos);
    if (span > Instant::max() - now) base::fatal("overflow when adding duration to instant");
    state_->slot = ParkedGpu{std::move(context), std::move(renderer), now + span};
    state_->changed.notify_all();
  }
  try {
    std::thread watcher([state = state_] {
      base::name_this_thread("kelp-gpu-parked");
      watch_deadline(state);
    });
    watcher.detach();
  } catch (const std::system_error&) {
    // With no watcher the pair would have no one to release it at its deadline, so it goes now.
    // The lock's scope has ended above, as discard() locks the same mutex.
    discard();
  }
}

// Runs on the watcher thread. The deadline is read from the slot on each turn, so a watcher that
// wakes after a take and a new park follows the new deadline.
void ParkingSlot::watch_deadline(const std::shared_ptr<State>& state) {
  std::unique_lock lock(state->mutex);
  if (!state->slot) return;
  while (true) {
    if (state->clock->now() >= state->slot->deadline) {
      {
        // Destroyed at the end of this block, after the unlock, so a slow release does not block
        // other callers of the slot.
        ParkedGpu gone = std::move(*state->slot);
        state->slot.reset();
        lock.unlock();
      }  // released outside the lock
      {
        // Raised after the pair is destroyed, so whoever wait_released lets through finds the
        // release finished.
        const std::lock_guard count(state->mutex);
        ++state->released;
      }
      state->released_changed.notify_all();
      return;
    }
    state->clock->wait_until(lock, state->changed, state->slot->deadline);
    if (!state->slot) return;  // taken or discarded
  }
}

std::optional<Taken> ParkingSlot::take() {
  const std::lock_guard lock(state_->mutex);
  if (!state_->slot) return std::nullopt;
  Taken out{std::move(state_->slot->context), std::move(state_->slot->renderer)};
  // Moving the members out leaves the optional engaged; the reset is what makes parked() false and
  // lets the watcher return.
  state_->slot.reset();
  state_->changed.notify_all();
  return out;
}

void ParkingSlot::discard() {
  const std::lock_guard lock(state_->mutex);
  state_->slot.reset();  // released while the lock is held
  state_->changed.notify_all();
}

void ParkingSlot::wake() {
  const std::lock_guard lock(state_->mutex);
  state_->changed.notify_all();
}

void ParkingSlot::wait_released(std::uint64_t count) const {
  std::unique_lock lock(state_->mutex);
  // The count is a running total over the slot's life, so a second deadline release is awaited
  // with 2, and 0 returns at once.
  state_->released_changed.wait(lock, [&] { return state_->released >= count; });
}

bool ParkingSlot::parked() const {
  const std::lock_guard lock(state_->mutex);
  return state_->slot.has_value();
}

namespace {
ParkingSlot& process_slot() {
  static ParkingSlot slot;
  return slot;
}
}  // namespace

void park(gpu::GpuContext context, std::unique_ptr<Renderer> renderer, std::chrono::seconds seconds,
          std::chrono::nanoseconds nanos) {
  process_slot().park(std::move(context), std::move(renderer), seconds, nanos);
}
std::optional<Taken> take() { return process_slot().take(); }
void discard() { process_slot().discard(); }

}  // namespace kelp::render::warm
