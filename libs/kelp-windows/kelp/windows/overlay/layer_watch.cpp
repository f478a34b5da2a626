#include "kelp/windows/overlay/layer_watch.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "base/event_signal.h"
#include "base/thread_name.h"

namespace kelp::windows::overlay {

struct LayerWatch::Shared {
  int fd = -1;
  // Written when the owner stops the watch, so the thread sleeps on its two
  // descriptors alone instead of waking on a timeout to look at `stop`.
  base::EventSignal stop_event{"kelp: could not create the overlay watch's stop event"};
  std::function<void()> wake;
  std::atomic<bool> stop{false};
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::uint64_t generation = 0;
  bool ended = false;
};

namespace {

constexpr auto kAckWait = std::chrono::milliseconds(100);

enum class Readiness { Nothing, Readable, Gone };

// Sleeps until the connection has something to read or the owner stops the
// watch (the stop event makes the loop look at `stop`).
Readiness wait_readable(int fd, int stop_event) {
  pollfd fds[2] = {{.fd = fd, .events = POLLIN, .revents = 0}, {.fd = stop_event, .events = POLLIN, .revents = 0}};
  if (poll(fds, 2, -1) <= 0) return Readiness::Nothing;
  if (fds[1].revents != 0) return Readiness::Nothing;
  const pollfd& p = fds[0];
  // A hung-up or failed connection stays "ready" for ever; watching it
  // further would only spin.
  if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return Readiness::Gone;
  return (p.revents & POLLIN) != 0 ? Readiness::Readable : Readiness::Nothing;
}

void watch(const std::shared_ptr<LayerWatch::Shared>& s) {
  base::name_this_thread("kelp-layer-watch");
  while (!s->stop.load()) {
    const Readiness r = wait_readable(s->fd, s->stop_event.fd());
    if (r == Readiness::Gone) break;
    if (r == Readiness::Nothing) continue;
    std::unique_lock lock(s->mutex);
    const std::uint64_t seen = s->generation;
    lock.unlock();
    s->wake();
    lock.lock();
    s->changed.wait_for(lock, kAckWait, [&] { return s->generation != seen || s->stop.load(); });
  }
  close(s->fd);
  const std::lock_guard lock(s->mutex);
  s->ended = true;
  s->changed.notify_all();
}

}  // namespace

LayerWatch::LayerWatch(int fd, std::function<void()> wake) : shared_(std::make_shared<Shared>()) {
  // A descriptor of its own: the thread may still poll it for a moment after
  // the owner has closed the connection.
  shared_->fd = dup(fd);
  shared_->wake = std::move(wake);
  std::thread([s = shared_] { watch(s); }).detach();
}

LayerWatch::~LayerWatch() {
  shared_->stop.store(true);
  shared_->stop_event.signal();
  const std::lock_guard lock(shared_->mutex);
  shared_->changed.notify_all();
}

void LayerWatch::ack() {
  const std::lock_guard lock(shared_->mutex);
  ++shared_->generation;
  shared_->changed.notify_all();
}

bool LayerWatch::running() const {
  const std::lock_guard lock(shared_->mutex);
  return !shared_->ended;
}

bool LayerWatch::wait_ended(int seconds) const {
  std::unique_lock lock(shared_->mutex);
  return shared_->changed.wait_for(lock, std::chrono::seconds(seconds), [&] { return shared_->ended; });
}

}  // namespace kelp::windows::overlay
