/*
 * Runs the thread that listens for the push-to-talk keys and gives its owner a handle to it. Both
 * spawn functions create a rebind channel and flags; the thread gets the receiving end and a copy
 * of the flags, the handle keeps the rest, and both copies point to the same atomics and wake-up.
 * A rebind is a request with its own reply channel, followed by a wake signal. The Wayland back
 * end has to be set before the thread starts, as the thread looks it up once.
 */
#include "shortcut/hotkey_listener.h"

#include <poll.h>
#include <pthread.h>

#include <cstdio>
#include <mutex>

#include "base/fatal.h"
#include "base/thread_name.h"
#include "platform/linux_wayland/paste_service.h"
#include "platform/session.h"
#include "shortcut/x11_hotkey_loop.h"

namespace talvo::shortcut {
namespace {

// The lock is needed because the back end is set on one thread and read on the listener thread.
struct PortalSlot {
  std::mutex lock;
  PortalShortcuts backend;
};

// Created at first use, so a back end can be installed even during static initialisation.
PortalSlot& portal_slot() {
  static PortalSlot slot;
  return slot;
}

// Copies the back end under the lock and calls it after unlocking, since the call may last as long
// as the listener and would otherwise block set_portal_shortcuts.
std::expected<void, base::Error> run_portal(const base::Sender<HotkeyEvent>& events, const ListenerFlags& flags) {
  PortalShortcuts backend;
  {
    std::lock_guard guard(portal_slot().lock);
    backend = portal_slot().backend;
  }
  if (!backend) return std::unexpected(base::Error("Wayland global shortcuts are not available in this build"));
  return backend(events, flags);
}

// Owns the receiving end of the rebind channel. Once the loop returns, with or without an error,
// that end is gone and a waiting or later rebind fails instead of hanging.
void listener_body(base::Sender<HotkeyEvent> events, base::Receiver<RebindRequest> rebinds, Shortcut initial,
                   ListenerFlags flags) {
  const bool wayland = platform::session_is_wayland();
  auto result = wayland ? run_portal(events, flags) : x11_hotkey_loop(events, flags, rebinds, std::move(initial));
  if (result) return;
  std::fprintf(stderr, "Could not reserve the shortcut: %s\n", result.error().full().c_str());
  // The user gets a general sentence; the error's full text goes only to stderr.
  events.send(Unavailable{std::string("Could not reserve the shortcut through ") +
                          (wayland ? "Wayland Global Shortcuts portal" : "X11") + ". Click the Talvo indicator."});
}

// Answers requests with success until stop is set. It sleeps without a timeout, so a request or a
// stop must be followed by a wake signal.
void quiet_listener_body(base::Receiver<RebindRequest> rebinds, ListenerFlags flags) {
  pollfd wake{flags.wake->fd(), POLLIN, 0};
  while (!flags.stop->load()) {
    while (auto request = rebinds.try_recv()) request->reply.send({});
    ::poll(&wake, 1, -1);
    // Consumed before stop and the queue are looked at again, so a signal that arrives during that
    // check still ends the next poll.
    flags.wake->consume();
  }
}

// The body is taken by value and moved into the thread, which lets it own move-only channel ends.
template <class Body>
std::thread start_listener_thread(Body body) {
  std::thread thread;
  try {
    thread = std::thread(std::move(body));
  } catch (const std::system_error&) {
    base::fatal("failed to spawn push-to-talk hotkey thread");
  }
  // Linux keeps 15 bytes of a thread name.
  base::name_thread(thread.native_handle(), "push-to-talk-hotkey");
  return thread;
}

}  // namespace

void set_portal_shortcuts(PortalShortcuts backend) {
  std::lock_guard guard(portal_slot().lock);
  portal_slot().backend = std::move(backend);
}

HotkeyListener::HotkeyListener(base::Sender<RebindRequest> rebind, Shortcut shortcut, ListenerFlags flags,
                               std::thread thread)
    : rebind_(std::move(rebind)), shortcut_(std::move(shortcut)), flags_(std::move(flags)), thread_(std::move(thread)) {}

// A moved-from handle has a null stop pointer and no joinable thread, so both steps are skipped.
// Otherwise stop must come before join, or the join would wait for a thread that is still asleep.
HotkeyListener::~HotkeyListener() {
  if (flags_.stop) flags_.request_stop();
  if (thread_.joinable()) thread_.join();
}

HotkeyListener spawn_push_to_talk_thread(base::Sender<HotkeyEvent> events, Shortcut initial) {
  // On Wayland the paste service opens its portal session now, so the desktop
  // asks for permission at start-up rather than at the first paste.
  if (platform::session_is_wayland()) platform::paste_service();
  ListenerFlags flags;
  auto [rebind_tx, rebind_rx] = base::channel<RebindRequest>();
  // initial and flags are copied into the thread, as the handle below takes its own.
  std::thread thread = start_listener_thread(
      [events = std::move(events), rebinds = std::move(rebind_rx), initial, flags]() mutable {
        listener_body(std::move(events), std::move(rebinds), std::move(initial), std::move(flags));
      });
  return HotkeyListener(std::move(rebind_tx), std::move(initial), std::move(flags), std::move(thread));
}

HotkeyListener spawn_quiet_push_to_talk_thread(Shortcut initial) {
  ListenerFlags flags;
  auto [rebind_tx, rebind_rx] = base::channel<RebindRequest>();
  std::thread thread = start_listener_thread([rebinds = std::move(rebind_rx), flags]() mutable {
    quiet_listener_body(std::move(rebinds), std::move(flags));
  });
  return HotkeyListener(std::move(rebind_tx), std::move(initial), std::move(flags), std::move(thread));
}

// Checks what needs no thread first, then blocks the caller until the listener answers.
std::expected<void, base::Error> rebind_push_to_talk(HotkeyListener& listener, Shortcut shortcut) {
  if (auto ok = shortcut.validate(); !ok) return std::unexpected(ok.error());
  if (is_paste_last_combination(shortcut)) return std::unexpected(base::Error("This shortcut is reserved for Paste last."));
  if (platform::session_is_wayland()) {
    // Choosing the current shortcut again succeeds, as nothing has to change on the desktop.
    if (shortcut == listener.shortcut_) return {};
    return std::unexpected(
        base::Error("Your desktop controls the Wayland shortcut. Change it in desktop shortcut settings."));
  }
  auto [reply_tx, reply_rx] = base::channel<std::expected<void, std::string>>();
  if (!listener.rebind_.send(RebindRequest{shortcut, std::move(reply_tx)})) {
    return std::unexpected(base::Error("The shortcut listener stopped. Restart Talvo."));
  }
  // Signalled after the send: a listener woken earlier could find the queue empty and sleep again
  // while the caller waits for a reply.
  listener.flags_.wake->signal();
  auto reply = reply_rx.recv();
  // No reply means the thread ended with the request unanswered; a reply holding an error means it
  // refused the combination.
  if (!reply) return std::unexpected(base::Error("The shortcut listener stopped"));
  if (!*reply) return std::unexpected(base::Error(reply->error()));
  listener.shortcut_ = std::move(shortcut);
  return {};
}

}  // namespace talvo::shortcut
