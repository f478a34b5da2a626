#pragma once
// The portal back end's session task, run on the thread "kelp-shortcuts-portal":
// it opens the portal and reports once, then serves register and unregister
// commands one at a time (each registration a GlobalShortcuts session of its
// own binding one shortcut whose portal id is the registration id), turns
// Activated signals of a registration's own session into activations, and on
// a closed queue or a lost portal closes every session and ends.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/channel.h"
#include "dbus_layer/reactor.h"
#include "kelp/shortcuts/service/shortcut_error.h"

namespace kelp::shortcuts::portal {

struct PortalCommand {
  enum class Kind : std::uint8_t { Register, Unregister };
  Kind kind = Kind::Register;
  std::uint32_t id = 0;
  Shortcut shortcut;
  // The one reply; dropped unanswered when the task ends first.
  base::Sender<ShortcutResult> reply;
};

// The unbounded command queue: any thread pushes, the session task takes.
class CommandQueue {
 public:
  // False when the task has ended (the command is dropped).
  bool push(PortalCommand command);
  // The senders are gone: the task shuts down.
  void close();

  // Task side.
  void attach(dbus_layer::Reactor& reactor);
  std::optional<PortalCommand> take();
  bool closed();
  bool has_command();
  // The task ended: later pushes fail, waiting commands are dropped.
  void finish();

 private:
  std::mutex lock_;
  std::deque<PortalCommand> commands_;
  dbus_layer::Reactor* reactor_ = nullptr;
  bool closed_ = false;
  bool finished_ = false;
};

// The activation's shortcut id read as a registration id: ASCII digits with
// an optional leading "+", at most 4294967295.
std::optional<std::uint32_t> parse_shortcut_id(std::string_view text);

// The task: reports the opening on `startup`, then serves until the queue
// closes or the portal goes.
void session(base::Sender<ShortcutResult> startup, std::shared_ptr<CommandQueue> commands,
             SharedOnActivate on_activate);

}  // namespace kelp::shortcuts::portal
