/*
 * Holds two process-wide queues, one for menu events and one for icon events, and a wake function
 * that serves both. A push stores the event first and then runs the wake function on the pushing
 * thread, so a woken application finds the event already waiting. Events come out in the order
 * they went in.
 */
#include "dbus_layer/tray/events.h"

#include <deque>
#include <mutex>

namespace dbus_layer::tray {
namespace {

template <class T>
struct Queue {
  std::mutex mutex;
  std::deque<T> items;

  void push(T item) {
    std::lock_guard lock(mutex);
    items.push_back(std::move(item));
  }
  std::optional<T> pop() {
    std::lock_guard lock(mutex);
    if (items.empty()) return std::nullopt;
    T item = std::move(items.front());
    items.pop_front();
    return item;
  }
};

Queue<MenuEvent>& menu_queue() {
  static Queue<MenuEvent> queue;
  return queue;
}

Queue<TrayIconEvent>& icon_queue() {
  static Queue<TrayIconEvent> queue;
  return queue;
}

struct Waker {
  std::mutex mutex;
  std::function<void()> wake;

  void operator()() {
    // The function is called through a copy after the lock is released, so a wake that itself
    // calls set_event_waker does not deadlock.
    std::function<void()> copy;
    {
      std::lock_guard lock(mutex);
      copy = wake;
    }
    if (copy) copy();
  }
};

Waker& waker() {
  static Waker w;
  return w;
}

}  // namespace

void set_event_waker(std::function<void()> wake) {
  std::lock_guard lock(waker().mutex);
  waker().wake = std::move(wake);
}

void push_menu_event(MenuEvent event) {
  menu_queue().push(std::move(event));
  waker()();
}
void push_icon_event(TrayIconEvent event) {
  icon_queue().push(std::move(event));
  waker()();
}
std::optional<MenuEvent> next_menu_event() { return menu_queue().pop(); }
std::optional<TrayIconEvent> next_icon_event() { return icon_queue().pop(); }

}  // namespace dbus_layer::tray
