#pragma once
// A single-threaded reactor: file-descriptor readiness (epoll), one-shot timers
// on the monotonic clock (timerfd) and a wake-up that other threads may trigger
// (eventfd). Callbacks run on the thread that runs the reactor.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "base/event_signal.h"

namespace dbus_layer {

class Reactor;

// Something whose interest changes between rounds (such as a bus connection):
// asked before every wait, told after it.
class Source {
 public:
  virtual ~Source() = default;
  virtual int fd() const = 0;
  // Work that needs no waiting is done here; returns the epoll events to wait
  // for and may shorten `timeout`.
  virtual std::uint32_t prepare(std::optional<std::chrono::milliseconds>& timeout) = 0;
  virtual void dispatch(std::uint32_t events) = 0;
};

class Reactor {
 public:
  using Callback = std::function<void()>;
  using Id = std::uint64_t;

  Reactor();
  ~Reactor();
  Reactor(const Reactor&) = delete;
  Reactor& operator=(const Reactor&) = delete;

  // Calls `callback` with the ready events each round while `fd` is ready for `events`.
  Id watch(int fd, std::uint32_t events, std::function<void(std::uint32_t)> callback);
  // Calls `callback` once, `after` from now.
  Id timer(std::chrono::nanoseconds after, Callback callback);
  // Stops a watch or timer; unknown or finished ids are ignored.
  void cancel(Id id);

  void add_source(Source& source);
  void remove_source(Source& source);

  // Safe from any thread: ends the current wait.
  void wake();

  // One round: waits at most `timeout` (none: without limit) and runs what is ready.
  void run_once(std::optional<std::chrono::milliseconds> timeout);
  // Runs rounds until `done` holds; checked before every round.
  void run_until(const std::function<bool()>& done);

 private:
  struct Entry {
    int fd;
    bool owns_fd;  // a timer's own timerfd
    bool one_shot;
    std::function<void(std::uint32_t)> callback;
  };
  Id add(int fd, std::uint32_t events, Entry entry);

  int epoll_ = -1;
  base::EventSignal wake_{"reactor: could not create its wake-up eventfd"};
  Id next_ = 1;
  std::map<Id, Entry> entries_;
  std::map<Id, Source*> sources_;
};

}  // namespace dbus_layer
