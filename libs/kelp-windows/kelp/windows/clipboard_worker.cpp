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

std::shared_ptr<Backend> connect_backend() {
  const std::optional<std::string_view> wayland = base::environment_variable("WAYLAND_DISPLAY");
  if (wayland && !wayland->empty()) {
    if (std::shared_ptr<Backend> w = connect_wayland()) return w;
  }
  return connect_x11();
}

// The thread's body: the display connection is opened here, on the thread
// that alone uses it, and handed out (none when it cannot be opened) before
// the thread serves it; keeps the worker alive until it returns.
void serve_worker(std::promise<std::shared_ptr<Backend>> opened, std::promise<void> done) {
  base::name_this_thread("kelp-clipboard");
  const std::shared_ptr<Backend> worker = connect_backend();
  opened.set_value(worker);
  if (worker) worker->run();
  done.set_value();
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
  // answer the requests posted to it, and a worker started once per process
  // would leave every later copy and paste of the run failing, so a new
  // worker with a new connection takes its place.
  if (worker_slot()) {
    worker_slot()->thread.join();
    worker_slot().reset();
  }
  std::promise<std::shared_ptr<Backend>> opened;
  std::future<std::shared_ptr<Backend>> connection = opened.get_future();
  std::promise<void> finished;
  std::future<void> done = finished.get_future();
  std::thread thread(&serve_worker, std::move(opened), std::move(finished));
  // The caller learns whether the clipboard can be reached before it posts;
  // a display that cannot be reached ends the thread, and the next request
  // tries again.
  std::shared_ptr<Backend> worker = connection.get();
  if (!worker) {
    thread.join();
    return nullptr;
  }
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
