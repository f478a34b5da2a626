/*
 * Carries shortcut commands from calling threads to one session thread and blocks each caller
 * until its own answer comes back. spawn either hands out an X11 back end or starts the session
 * thread, and it returns a PortalBackend only once that thread has reported success. The handle
 * and the thread share the command queue, and closing that queue is how the handle tells the
 * thread to finish.
 */
#include "kelp/shortcuts/portal/portal_backend.h"

#include <cstring>

#include "base/thread_name.h"
#include "kelp/shortcuts/service/shortcut_service.h"
#include "kelp/shortcuts/x11/x11_backend.h"

namespace kelp::shortcuts {

BackendStart platform_backend_start() { return portal::spawn; }

namespace portal {

PortalBackend::~PortalBackend() {
  // The close has to come before the join: the session keeps serving its queue until it is closed,
  // so joining first could wait forever.
  if (commands_) commands_->close();
  commands_.reset();
  if (thread_.joinable()) thread_.join();
}

ShortcutResult PortalBackend::ask(PortalCommand::Kind kind, std::uint32_t id, Shortcut shortcut) {
  // The one-slot channel belongs to this call alone, so callers on different threads cannot take
  // each other's answers.
  auto [reply, answer] = base::bounded_channel<ShortcutResult>(1);
  if (!commands_->push({.kind = kind, .id = id, .shortcut = shortcut, .reply = std::move(reply)})) {
    return std::unexpected(ShortcutError::backend("portal disconnected"));
  }
  // An empty result means the session let go of the reply without answering, which the caller sees
  // as the same error as a closed queue.
  std::optional<ShortcutResult> result = answer.recv();
  if (!result) return std::unexpected(ShortcutError::backend("portal disconnected"));
  return std::move(*result);
}

ShortcutResult PortalBackend::register_shortcut(std::uint32_t id, Shortcut shortcut) {
  return ask(PortalCommand::Kind::Register, id, shortcut);
}

ShortcutResult PortalBackend::unregister(std::uint32_t id) { return ask(PortalCommand::Kind::Unregister, id, {}); }

std::expected<std::unique_ptr<ShortcutBackend>, ShortcutError> spawn(bool use_portal, SharedOnActivate on_activate) {
  if (!use_portal) {
    auto x11 = x11::X11Backend::start(std::move(on_activate));
    if (!x11) return std::unexpected(std::move(x11.error()));
    return std::unique_ptr<ShortcutBackend>(std::move(*x11));
  }
  auto commands = std::make_shared<CommandQueue>();
  auto [startup, started] = base::bounded_channel<ShortcutResult>(1);
  std::thread thread;
  try {
    thread = std::thread(session, std::move(startup), commands, std::move(on_activate));
  } catch (const std::system_error& e) {
    return std::unexpected(ShortcutError::backend(std::strerror(e.code().value())));
  }
  base::name_thread(thread.native_handle(), "kelp-shortcuts-portal");
  // A thread that ends without a report found no portal.
  ShortcutResult report = started.recv().value_or(std::unexpected(ShortcutError::unsupported()));
  // The thread is joined on this path too, because destroying a std::thread that is still joinable
  // ends the process.
  if (!report) {
    commands->close();
    thread.join();
    return std::unexpected(std::move(report.error()));
  }
  return std::unique_ptr<ShortcutBackend>(std::make_unique<PortalBackend>(std::move(commands), std::move(thread)));
}

}  // namespace portal
}  // namespace kelp::shortcuts
