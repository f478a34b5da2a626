/*
 * Keeps each started thread beside a shared flag that the thread sets last; every start first
 * joins and drops the workers whose flag is set.
 */
#include "main/controller/worker_threads.h"

#include <pthread.h>

#include <algorithm>
#include <system_error>

#include "base/fatal.h"

namespace talvo::main::controller {

void WorkerThreads::start(std::function<void()> body) {
  join_ended();
  // Shared, so the thread's end of it stays valid when the vector moves its entries.
  auto ended = std::make_shared<std::atomic<bool>>(false);
  try {
    std::thread thread([body = std::move(body), ended] {
      pthread_setname_np(pthread_self(), "talvo-worker");
      body();
      ended->store(true);
    });
    workers_.push_back(Worker{std::move(thread), std::move(ended)});
  } catch (const std::system_error&) {
    base::fatal("failed to spawn thread");
  }
}

void WorkerThreads::stop() {
  // Set before the joins, which would otherwise wait for requests not yet told to stop.
  cancel_->store(true);
  for (Worker& worker : workers_) worker.thread.join();
  workers_.clear();
}

void WorkerThreads::join_ended() {
  std::erase_if(workers_, [](Worker& worker) {
    if (!worker.ended->load()) return false;
    worker.thread.join();  // returns at once: the body is done
    return true;
  });
}

}  // namespace talvo::main::controller
