#pragma once
// Reads the compositor's socket on a thread of its own while the loop's
// thread is busy (a long frame, a slow handler): a compositor writes its
// events into a buffer of a few kilobytes per client and drops a client that
// lets it fill, which a burst of keys does within a fraction of a second.
// What it reads waits in the connection's queues for the loop's thread,
// which it wakes; every listener still runs on that thread.

#include <thread>

#include <wayland-client.h>

#include "base/event_signal.h"
#include "kelp/platform/waker.h"

namespace kelp::platform::wayland {

class SocketReader {
 public:
  // Starts reading `display` at once; `waker` wakes the loop after each read.
  SocketReader(wl_display* display, Waker waker);
  // Stops the thread before the connection may go.
  ~SocketReader();
  SocketReader(const SocketReader&) = delete;
  SocketReader& operator=(const SocketReader&) = delete;

 private:
  void run();

  wl_display* display_;
  Waker waker_;
  // A queue no object sends to: preparing a read on it never waits for
  // events the loop's thread has yet to dispatch.
  wl_event_queue* queue_;
  base::EventSignal stop_{"kelp: could not create the Wayland reader's stop descriptor"};
  std::thread thread_;
};

}  // namespace kelp::platform::wayland
