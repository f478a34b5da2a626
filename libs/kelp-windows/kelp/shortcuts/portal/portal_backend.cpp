#include "kelp/shortcuts/portal/portal_backend.h"

#include <cstring>

#include "base/thread_name.h"
#include "kelp/shortcuts/service/shortcut_service.h"
#include "kelp/shortcuts/x11/x11_backend.h"

namespace kelp::shortcuts {

BackendStart platform_backend_start() { return portal::spawn; }

namespace portal {

PortalBackend::~PortalBackend() {
  if (commands_) commands_->close();
  commands_.reset();
  if (thread_.joinable()) thread_.join();
}

ShortcutResult PortalBackend::ask(PortalCommand command) {
  std::future<ShortcutResult> reply = command.reply.get_future();
  if (!commands_->push(std::move(command))) return std::unexpected(ShortcutError::backend("portal disconnected"));
  try {
    return reply.get();
  } catch (const std::future_error&) {
    return std::unexpected(ShortcutError::backend("portal disconnected"));
  }
}

ShortcutResult PortalBackend::register_shortcut(std::uint32_t id, Shortcut shortcut) {
  return ask({.kind = PortalCommand::Kind::Register, .id = id, .shortcut = shortcut, .reply = {}});
}

ShortcutResult PortalBackend::unregister(std::uint32_t id) {
  return ask({.kind = PortalCommand::Kind::Unregister, .id = id, .shortcut = {}, .reply = {}});
}

std::expected<std::unique_ptr<ShortcutBackend>, ShortcutError> spawn(bool use_portal, SharedOnActivate on_activate) {
  if (!use_portal) {
    auto x11 = x11::X11Backend::start(std::move(on_activate));
    if (!x11) return std::unexpected(std::move(x11.error()));
    return std::unique_ptr<ShortcutBackend>(std::move(*x11));
  }
  auto commands = std::make_shared<CommandQueue>();
  std::promise<ShortcutResult> startup;
  std::future<ShortcutResult> started = startup.get_future();
  std::thread thread;
  try {
    thread = std::thread(session, std::move(startup), commands, std::move(on_activate));
  } catch (const std::system_error& e) {
    return std::unexpected(ShortcutError::backend(std::strerror(e.code().value())));
  }
  base::name_thread(thread.native_handle(), "kelp-shortcuts-portal");
  ShortcutResult report;
  try {
    report = started.get();
  } catch (const std::future_error&) {
    report = std::unexpected(ShortcutError::unsupported());
  }
  if (!report) {
    commands->close();
    thread.join();
    return std::unexpected(std::move(report.error()));
  }
  return std::unique_ptr<ShortcutBackend>(std::make_unique<PortalBackend>(std::move(commands), std::move(thread)));
}

}  // namespace portal
}  // namespace kelp::shortcuts
