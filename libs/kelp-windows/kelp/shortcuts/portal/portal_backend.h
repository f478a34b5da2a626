#pragma once
// The one start of a platform back end for the shortcut service, and the
// portal back end's handle: spawn starts X11 key grabs, or the thread
// "kelp-shortcuts-portal" running the session task and waits for its report;
// PortalBackend queues each command with its own reply and waits for it.

#include <expected>
#include <memory>
#include <thread>

#include "kelp/shortcuts/portal/portal_session.h"
#include "kelp/shortcuts/service/shortcut_error.h"

namespace kelp::shortcuts::portal {

class PortalBackend final : public ShortcutBackend {
 public:
  PortalBackend(std::shared_ptr<CommandQueue> commands, std::thread thread)
      : commands_(std::move(commands)), thread_(std::move(thread)) {}
  // Closes the queue (the task closes every session) and waits for the thread.
  ~PortalBackend() override;
  PortalBackend(const PortalBackend&) = delete;
  PortalBackend& operator=(const PortalBackend&) = delete;

  ShortcutResult register_shortcut(std::uint32_t id, Shortcut shortcut) override;
  ShortcutResult unregister(std::uint32_t id) override;

 private:
  ShortcutResult ask(PortalCommand::Kind kind, std::uint32_t id, Shortcut shortcut);
  std::shared_ptr<CommandQueue> commands_;
  std::thread thread_;
};

// The back end the service asked for: the portal's when `use_portal`, else X11's.
std::expected<std::unique_ptr<ShortcutBackend>, ShortcutError> spawn(bool use_portal, SharedOnActivate on_activate);

}  // namespace kelp::shortcuts::portal
