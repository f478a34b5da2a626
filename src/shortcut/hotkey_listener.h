#pragma once
// The UI thread's handle of the push-to-talk listener thread.

#include <atomic>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "base/channel.h"
#include "base/error.h"
#include "base/event_signal.h"
#include "shortcut/hotkey_event.h"
#include "shortcut/shortcut.h"

namespace talvo::shortcut {

struct RebindRequest {
  Shortcut shortcut;
  base::Sender<std::expected<void, std::string>> reply;
};

struct ListenerFlags {
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  // Set while a view records a new combination; no presses are reported then.
  std::shared_ptr<std::atomic<bool>> capturing = std::make_shared<std::atomic<bool>>(false);
  // Notified after every change of the flags and every rebind request; the
  // listener sleeps until then or until its connection has something.
  std::shared_ptr<const base::EventSignal> wake =
      std::make_shared<const base::EventSignal>("could not create the shortcut listener's wake-up");

  // Asks the listener to end; it does so as soon as its wait returns.
  void request_stop() const {
    stop->store(true);
    wake->signal();
  }
};

// The capturing flag as the UI thread sets it: a change wakes the listener.
class CapturingSwitch {
 public:
  explicit CapturingSwitch(const ListenerFlags& flags) : flags_(flags) {}
  void store(bool on) const {
    flags_.capturing->store(on);
    flags_.wake->signal();
  }
  bool load() const { return flags_.capturing->load(); }

 private:
  const ListenerFlags& flags_;
};

class HotkeyListener {
 public:
  HotkeyListener(base::Sender<RebindRequest> rebind, Shortcut shortcut, ListenerFlags flags, std::thread thread);
  HotkeyListener(HotkeyListener&&) noexcept = default;
  // Sets stop and waits for the thread to end.
  ~HotkeyListener();

  const Shortcut& shortcut() const { return shortcut_; }
  CapturingSwitch capturing() const { return CapturingSwitch(flags_); }

 private:
  friend std::expected<void, base::Error> rebind_push_to_talk(HotkeyListener& listener, Shortcut shortcut);
  base::Sender<RebindRequest> rebind_;
  Shortcut shortcut_;
  ListenerFlags flags_;
  std::thread thread_;
};

// Starts the thread push-to-talk-hotkey with the X11 key grabs or, on Wayland,
// the desktop's global shortcuts.
HotkeyListener spawn_push_to_talk_thread(base::Sender<HotkeyEvent> events, Shortcut initial);
// A listener that takes no keys from the desktop, for a tooling run, whose
// input comes from its script and which may run beside the application that
// holds the shortcut: it reports nothing and accepts every new combination.
HotkeyListener spawn_quiet_push_to_talk_thread(Shortcut initial);

// Applies a new push-to-talk combination; the handle's shortcut changes only on success.
std::expected<void, base::Error> rebind_push_to_talk(HotkeyListener& listener, Shortcut shortcut);

// The Wayland back end, installed by the portal shortcut binding when it is built in.
using PortalShortcuts = std::function<std::expected<void, base::Error>(const base::Sender<HotkeyEvent>& events,
                                                                       const ListenerFlags& flags)>;
void set_portal_shortcuts(PortalShortcuts backend);

}  // namespace talvo::shortcut
