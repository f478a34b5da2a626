#pragma once
// Threads that run one job each and are waited for by their owner: when the
// owner goes it sets its cancel flag (which long requests watch) and joins
// every thread, so that none is still inside a library whose exit-time
// clean-up runs after the owner (libcurl, the TLS library) or is reporting to
// objects that are gone.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace base {

class OwnedThreads {
 public:
  // `name` is given to every thread (Linux keeps its first 15 bytes).
  explicit OwnedThreads(std::string name);
  OwnedThreads(const OwnedThreads&) = delete;
  OwnedThreads& operator=(const OwnedThreads&) = delete;
  ~OwnedThreads() { stop(); }

  // Set by stop(); a thread's long requests watch it.
  const std::shared_ptr<std::atomic<bool>>& cancel() const { return cancel_; }

  // Runs `body` on a new named thread, first joining the threads that have
  // ended. May be called from any thread, including one of this owner's.
  // Stops the program with "failed to spawn thread" when it can't.
  void start(std::function<void()> body);

  // Joins every thread, also those started meanwhile by the threads joined.
  void wait_all();

  // Sets the cancel flag, then waits for every thread.
  void stop();

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<const std::atomic<bool>> ended;
  };

  std::string name_;
  std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
  std::mutex mutex_;
  std::vector<Worker> workers_;
};

}  // namespace base
