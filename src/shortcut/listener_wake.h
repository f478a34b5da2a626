#pragma once
// An eventfd that ends the listener thread's wait, so that the thread can sleep
// on its connection until something happens instead of looking at its flags on
// a timer.

namespace talvo::shortcut {

class ListenerWake {
 public:
  ListenerWake();
  ~ListenerWake();
  ListenerWake(const ListenerWake&) = delete;
  ListenerWake& operator=(const ListenerWake&) = delete;

  // Safe from any thread: the next or current wait on fd() returns.
  void notify() const;
  // Consumes every notification made so far.
  void clear() const;
  // Readable while a notification is pending.
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace talvo::shortcut
