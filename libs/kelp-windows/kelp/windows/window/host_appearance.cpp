/*
 * Passes theme and change mark between threads through atomics, without a lock.
 */
#include "kelp/windows/window/host_appearance.h"

namespace kelp::windows {

void HostAppearance::request_redraw() {
  // Set before the wake, so the woken window's take_changed() finds it.
  changed_.store(true);
  handle_->request(WakeKind::redraw);
}

void HostAppearance::set_platform_theme(std::optional<platform::Theme> theme) {
  // An empty report overwrites an earlier theme with none, not light.
  if (!theme) {
    theme_.store(SystemTheme::none);
    return;
  }
  theme_.store(*theme == platform::Theme::Dark ? SystemTheme::dark : SystemTheme::light);
}

}  // namespace kelp::windows
