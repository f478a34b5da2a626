#pragma once
// The thread "kelp-layer-watch": it watches an overlay's own display
// connection and wakes the UI thread when the connection has something to
// read, then waits (at most 100 ms) for the UI thread to say it has read it,
// so that a descriptor that stays readable does not wake the UI thread again
// and again.

#include <functional>
#include <memory>

namespace kelp::windows::overlay {

class LayerWatch {
 public:
  // Starts watching `fd` (the thread watches a duplicate of its own); `wake`
  // is called on the watch thread.
  LayerWatch(int fd, std::function<void()> wake);
  // Stops the thread: it ends at once, without being waited for.
  ~LayerWatch();
  LayerWatch(const LayerWatch&) = delete;
  LayerWatch& operator=(const LayerWatch&) = delete;

  // The UI thread has read the connection: the thread may wake it again.
  void ack();
  // Whether the thread still runs; it ends by itself when the connection
  // hangs up or fails.
  bool running() const;
  // Waits until the thread has ended by itself (for tests); false when it
  // still ran after `seconds`.
  bool wait_ended(int seconds) const;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace kelp::windows::overlay
