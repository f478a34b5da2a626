#pragma once
// The thread-safe handle through which code outside the UI thread's current
// call (the application, the accessibility adapter, a worker) asks one window
// to wake for a reason. Requests made before the window has its slot in the
// registry are kept and replayed, in order, when it is attached.

#include <cstddef>
#include <memory>
#include <vector>

#include "base/poison_lock.h"
#include "kelp/windows/any_host.h"

namespace kelp::windows {

// The event loop's proxy: delivers a wake event to the UI thread from any
// thread; false when the loop has gone.
class LoopProxy {
 public:
  virtual ~LoopProxy() = default;
  virtual bool send(WakeEvent event) = 0;
};

class WindowHandle {
 public:
  // Asks the window to wake for `kind`; deferred until the handle is attached.
  void request(WakeKind kind);
  // Binds the handle to the loop and the window's slot, replaying what was
  // deferred for the new index before anything requested later.
  void attach(std::shared_ptr<LoopProxy> proxy, std::size_t index);
  // Removes the deferred requests, in order, as events for index 0 (the
  // caller applies them to its own window).
  std::vector<WakeEvent> take_pending();
  bool has_pending();

 private:
  struct State {
    std::shared_ptr<LoopProxy> proxy;
    std::vector<WakeKind> pending;
    std::size_t index = 0;
  };
  // A lock left broken by a holder that failed is a broken invariant.
  static void check(const base::PoisonLock<State>::Guard& guard);

  base::PoisonLock<State> state_;
};

}  // namespace kelp::windows
