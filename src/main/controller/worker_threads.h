#pragma once
// The owner of the controller's worker threads. Each worker runs one job and
// ends; the owner waits for every one of them when it goes, after telling
// their service requests to stop, so that no worker is still inside libcurl
// or the TLS library (or reporting to the controller's channels) while the
// process's exit-time clean-up runs.

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace talvo::main::controller {

class WorkerThreads {
 public:
  WorkerThreads() = default;
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;
  ~WorkerThreads() { stop(); }

  // The flag the workers' service client watches; set once the owner stops.
  const std::shared_ptr<std::atomic<bool>>& cancel() const { return cancel_; }

  // Runs `body` on a thread named "talvo-worker", first joining the workers
  // that have ended. Stops the program with "failed to spawn thread" when it can't.
  void start(std::function<void()> body);

  // Stops the requests under way and waits for every worker.
  void stop();

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<const std::atomic<bool>> ended;
  };

  void join_ended();

  std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
  std::vector<Worker> workers_;
};

}  // namespace talvo::main::controller
