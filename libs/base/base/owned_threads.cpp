#include "base/owned_threads.h"

#include <pthread.h>

#include <algorithm>
#include <system_error>
#include <utility>

#include "base/fatal.h"
#include "base/thread_name.h"

namespace base {
namespace {

void join(std::thread& thread) {
  if (thread.get_id() == std::this_thread::get_id()) {
    thread.detach();  // a thread cannot wait for itself; it is ending anyway
    return;
  }
  thread.join();
}

}  // namespace

OwnedThreads::OwnedThreads(std::string name) : name_(std::move(name)) {
  name_.resize(std::min<std::size_t>(name_.size(), 15));
}

void OwnedThreads::start(std::function<void()> body) {
  std::lock_guard guard(mutex_);
  std::erase_if(workers_, [](Worker& worker) {
    if (!worker.ended->load()) return false;
    join(worker.thread);  // returns at once: the body is done
    return true;
  });
  auto ended = std::make_shared<std::atomic<bool>>(false);
  try {
    std::thread thread([body = std::move(body), ended] {
      body();
      ended->store(true);
    });
    // Named from here, so the name is there as soon as start() returns.
    name_thread(thread.native_handle(), name_);
    workers_.push_back(Worker{std::move(thread), std::move(ended)});
  } catch (const std::system_error&) {
    base::fatal("failed to spawn thread");
  }
}

void OwnedThreads::wait_all() {
  // Joined outside the lock: a thread being joined may itself start another.
  for (;;) {
    std::vector<Worker> taken;
    {
      std::lock_guard guard(mutex_);
      taken.swap(workers_);
    }
    if (taken.empty()) return;
    for (Worker& worker : taken) join(worker.thread);
  }
}

void OwnedThreads::stop() {
  cancel_->store(true);
  wait_all();
}

}  // namespace base
