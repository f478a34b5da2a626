/*
 * Publishes the tray icon with its menu, adds or removes a restart entry as an update becomes
 * ready or goes away, and reduces the queued tray events to one action. Items carry string ids,
 * and the poll function matches events against the same ids, so it needs no TrayMenu object. A
 * TrayMenu comes from build(), and update() then compares each new state with the one last applied
 * to choose between inserting, removing and rewording.
 */
#include "tray/tray_menu.h"

#include <algorithm>
#include <cstdio>

#include "dbus_layer/tray/events.h"
#include "tray/tray_host.h"
#include "tray/tray_icon.h"

namespace talvo::tray {
namespace {

namespace dt = dbus_layer::tray;

constexpr const char* kIconId = "talvo";
constexpr const char* kTitle = "Talvo";
constexpr const char* kTitleReady = "Talvo: update ready";
constexpr const char* kOpen = "talvo.open";
constexpr const char* kRestart = "talvo.restart";
constexpr const char* kQuit = "talvo.quit";
constexpr const char* kRestartText = "Restart to update";

void keep_highest(std::optional<TrayAction>& action, TrayAction found) {
  // The enum's numeric order is the priority: Quit (2) replaces a held Open (0), while a later
  // Open leaves Quit in place.
  if (!action || static_cast<int>(found) > static_cast<int>(*action)) action = found;
}

}  // namespace

std::string restart_text(const ReadyUpdate& ready) {
  if (ready.busy) return std::string(kRestartText) + " (after dictation)";
  // A version with a hyphen is not shown: 1.6.0-nightly.2 gives the bare text, 1.5.0 gives
  // "Restart to update (1.5.0)".
  if (ready.version.find('-') != std::string::npos) return kRestartText;
  return std::string(kRestartText) + " (" + ready.version + ")";
}

std::expected<TrayMenu, base::Error> TrayMenu::build() {
  // Probed before anything is created, so a desktop without a host gets an error and no icon.
  if (auto host = probe_tray_host(); !host) return std::unexpected(host.error());
  auto image = dt::Icon::from_rgba(kIconSize, kIconSize, draw_tray_icon());
  if (!image) return std::unexpected(image.error());
  dt::Menu menu;
  for (const auto& item : {dt::MenuItem::standard(kOpen, "Open Talvo", true), dt::MenuItem::separator(),
                           dt::MenuItem::standard(kQuit, "Quit", true)}) {
    if (auto appended = menu.append(item); !appended) return std::unexpected(appended.error());
  }
  auto icon = dt::TrayIcon::create({kIconId, kTitle, std::move(*image), menu});
  if (!icon) return std::unexpected(icon.error());
  // The restart item and its separator are made here but stay out of the menu until update()
  // inserts them.
  return TrayMenu(std::move(*icon), std::move(menu), dt::MenuItem::standard(kRestart, kRestartText, true),
                  dt::MenuItem::separator());
}

void TrayMenu::update(std::optional<ReadyUpdate> ready) {
  if (applied_ == ready) return;
  icon_->set_title(ready ? kTitleReady : kTitle);
  std::expected<void, base::Error> changed;
  if (!applied_ && ready) {
    // Positions 0 and 1 put the pair above the existing entries: Restart, separator, Open,
    // separator, Quit.
    changed = menu_.insert(restart_, 0);
    if (changed) changed = menu_.insert(separator_, 1);
  } else if (applied_ && !ready) {
    changed = menu_.remove(restart_);
    if (changed) changed = menu_.remove(separator_);
  }
  if (!changed) {
    std::fprintf(stderr, "Could not update the tray menu: %s\n", changed.error().message().c_str());
  } else if (ready) {
    restart_.set_text(restart_text(*ready));
    restart_.set_enabled(!ready->busy);
  }
  // Recorded even after a failed change, so the same state is not tried again and again.
  applied_ = std::move(ready);
}

std::optional<TrayAction> poll_tray_menu_events() {
  std::optional<TrayAction> action;
  while (auto event = dt::next_menu_event()) {
    if (event->id == kOpen) keep_highest(action, TrayAction::Open);
    if (event->id == kRestart) keep_highest(action, TrayAction::Restart);
    if (event->id == kQuit) keep_highest(action, TrayAction::Quit);
  }
  while (auto event = dt::next_icon_event()) {
    // The press half of a click is dropped, so pressing and releasing the left button counts once.
    if (event->kind == dt::TrayIconEvent::Kind::click && event->button == dt::MouseButton::left &&
        event->state == dt::ButtonState::up && event->id == kIconId) {
      keep_highest(action, TrayAction::Open);
    }
  }
  return action;
}

void on_tray_event(std::function<void()> wake) { dt::set_event_waker(std::move(wake)); }

}  // namespace talvo::tray
