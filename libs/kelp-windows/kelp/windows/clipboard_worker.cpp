// Starting and stopping the process's one clipboard worker: over the
// compositor's data control when the session is Wayland's and the compositor
// offers it, else over the X server.

#include "kelp/windows/clipboard_worker.h"

#include <pthread.h>

#include <future>
#include <mutex>
#include <thread>

#include "base/environment.h"
#include "base/thread_name.h"
#include "kelp/windows/clipboard_backend.h"

namespace kelp::windows::clipboard {
namespace {

struct RunningWorker {
  std::shared_ptr<Backend> worker;
  std::thread thread;
  std::future<void> done;
};

std::mutex& worker_mutex() {
  static std::mutex m;
  return m;
}
std::optional<RunningWorker>& worker_slot() {
  static std::optional<RunningWorker> r;
  return r;
}

// The thread's body; keeps the worker alive until it returns.
void serve_worker(std::shared_ptr<Backend> worker, std::promise<void> done) {
  base::name_this_thread("kelp-clipboard");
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
  const std::lock_guard lock(worker_mutex());
  return worker_slot() ? worker_slot()->worker.get() : nullptr;
}

Worker* start() {
  const std::lock_guard lock(worker_mutex());
  if (worker_slot() && worker_slot()->done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    return worker_slot()->worker.get();
  }
  // A worker whose connection to the display broke has ended: nothing would
  // answer the requests posted to it, so a new connection takes its place.
  if (worker_slot()) {
    worker_slot()->thread.join();
    worker_slot().reset();
  }
  std::shared_ptr<Backend> worker = connect_backend();
  if (!worker) return nullptr;
  std::promise<void> finished;
  std::future<void> done = finished.get_future();
  std::thread thread(&serve_worker, worker, std::move(finished));
  worker_slot().emplace(RunningWorker{.worker = std::move(worker), .thread = std::move(thread), .done = std::move(done)});
  return worker_slot()->worker.get();
}

void stop_worker() {
  std::optional<RunningWorker> r;
  {
    const std::lock_guard lock(worker_mutex());
    r = std::exchange(worker_slot(), std::nullopt);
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
