#pragma once
// The application's tray: the icon with its menu (Open Talvo, Quit, and
// "Restart to update" while an update is ready), built once by the controller,
// updated on its polls, and the events drained into one action.

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "dbus_layer/tray/menu.h"
#include "dbus_layer/tray/status_item.h"

namespace talvo::tray {

// In increasing priority.
enum class TrayAction { Open, Restart, Quit };

struct ReadyUpdate {
  std::string version;  // of the downloaded update
  bool busy = false;    // a dictation is in progress
  bool operator==(const ReadyUpdate&) const = default;
};

class TrayMenu {
 public:
  // Probes for a tray host (up to 2 s), then publishes the icon and its menu.
  static std::expected<TrayMenu, base::Error> build();

  void update(std::optional<ReadyUpdate> ready);

  // The published icon, for readers of its state.
  const std::shared_ptr<dbus_layer::tray::TrayIcon>& icon() const { return icon_; }

 private:
  TrayMenu(std::shared_ptr<dbus_layer::tray::TrayIcon> icon, dbus_layer::tray::Menu menu,
           dbus_layer::tray::MenuItem restart, dbus_layer::tray::MenuItem separator)
      : icon_(std::move(icon)), menu_(std::move(menu)), restart_(std::move(restart)), separator_(std::move(separator)) {}

  std::shared_ptr<dbus_layer::tray::TrayIcon> icon_;
  std::optional<ReadyUpdate> applied_;
  dbus_layer::tray::Menu menu_;
  dbus_layer::tray::MenuItem restart_;
  dbus_layer::tray::MenuItem separator_;
};

// Drains the menu and icon events; the highest-priority action, or none.
std::optional<TrayAction> poll_tray_menu_events();
// `wake` runs on the tray's thread whenever an event waits for the drain above.
void on_tray_event(std::function<void()> wake);

// The restart item's text for a ready update.
std::string restart_text(const ReadyUpdate& ready);

}  // namespace talvo::tray
