// Starting and stopping the process's one clipboard worker: over the
// compositor's data control when the session is Wayland's and the compositor
// offers it, else over the X server.

#include "kelp/windows/clipboard_worker.h"

#include <pthread.h>

#include <future>
#include <mutex>
#include <thread>

#include "base/environment.h"
#include "kelp/windows/clipboard_backend.h"

namespace kelp::windows::clipboard {
namespace {

struct Running {
  std::shared_ptr<Backend> worker;
  std::thread thread;
  std::future<void> done;
};

std::mutex& running_mutex() {
  static std::mutex m;
  return m;
}
std::optional<Running>& slot() {
  static std::optional<Running> r;
  return r;
}

// The thread's body; keeps the worker alive until it returns.
void serve(std::shared_ptr<Backend> worker, std::promise<void> done) {
  pthread_setname_np(pthread_self(), "kelp-clipboard");
  worker->run();
  done.set_value();
}

std::shared_ptr<Backend> connect_backend() {
  const std::optional<std::string_view> wayland = base::environment_variable("WAYLAND_DISPLAY");
  if (wayland && !wayland->empty()) {
    if (std::shared_ptr<Backend> w = connect_wayland()) return w;
  }
  return connect_x11();
}

}  // namespace

Worker* running() {
  const std::lock_guard lock(running_mutex());
  return slot() ? slot()->worker.get() : nullptr;
}

Worker* start() {
  const std::lock_guard lock(running_mutex());
  if (slot()) return slot()->worker.get();
  std::shared_ptr<Backend> worker = connect_backend();
  if (!worker) return nullptr;
  std::promise<void> finished;
  std::future<void> done = finished.get_future();
  std::thread thread(&serve, worker, std::move(finished));
  slot().emplace(Running{.worker = std::move(worker), .thread = std::move(thread), .done = std::move(done)});
  return slot()->worker.get();
}

void stop_worker() {
  std::optional<Running> r;
  {
    const std::lock_guard lock(running_mutex());
    r = std::exchange(slot(), std::nullopt);
  }
  if (!r) return;
  r->worker->stop();
  if (r->done.wait_for(std::chrono::milliseconds(250)) == std::future_status::ready) {
    r->thread.join();
  } else {
    r->thread.detach();  // the thread holds the worker until it ends
  }
}

}  // namespace kelp::windows::clipboard
