/*
 * Settles whether a window shows dark from the declared theme, the window's own theme and the
 * desktop's scheme, which one shared state keeps. The first query that needs the scheme starts the
 * watch, and a changed scheme passed to store asks the registered windows for a redraw. Windows
 * are held weakly, so registering one does not keep it alive.
 */
#include "kelp/windows/appearance.h"

#include <algorithm>

#include "kelp/windows/portal_appearance.h"

namespace kelp::windows {

void AppearanceState::store(std::uint32_t value) {
  const std::uint8_t kept = value <= 2 ? static_cast<std::uint8_t>(value) : 0;
  if (color_scheme_.exchange(kept) == kept) return;
  const std::lock_guard lock(listeners_mutex_);
  // The lock is held during these calls, so request_redraw must not call back into listen.
  for (const auto& weak : listeners_) {
    if (auto window = weak.lock()) window->request_redraw();
  }
}

void AppearanceState::ensure_watching() {
  std::call_once(watch_started_, [this] {
    if (start_watch_) start_watch_();
  });
}

// A window asks each time it reads the appearance; it is told of changes once.
void AppearanceState::listen(const std::shared_ptr<AppearanceWindow>& window) {
  const std::lock_guard lock(listeners_mutex_);
  std::erase_if(listeners_, [](const auto& weak) { return weak.expired(); });
  const bool known = std::ranges::any_of(listeners_, [&](const auto& weak) { return weak.lock() == window; });
  if (!known) listeners_.push_back(window);
}

AppearanceState& appearance_state() {
  // The inner call runs only at the first query, when state is already built, so it does not
  // re-enter the initialisation.
  static AppearanceState state([] { portal_appearance::watch(appearance_state()); });
  return state;
}

namespace appearance {
namespace {
SystemTheme from_scheme(std::uint8_t scheme) {
  return scheme == 1 ? SystemTheme::dark : scheme == 2 ? SystemTheme::light : SystemTheme::none;
}
}  // namespace

SystemTheme preference(AppearanceState& state) {
  state.ensure_watching();
  return from_scheme(state.color_scheme());
}

SystemTheme system_theme(const AppearanceWindow& window, AppearanceState& state) {
  const SystemTheme preferred = preference(state);
  if (preferred == SystemTheme::none) return SystemTheme::none;
  return window.theme() == SystemTheme::none ? preferred : SystemTheme::none;
}

bool is_dark(const std::shared_ptr<AppearanceWindow>& window, std::optional<std::string_view> declared,
             AppearanceState& state) {
  // Registered before a declared theme can return, so such a window is told of changes too.
  state.listen(window);
  if (declared == "dark") return true;
  if (declared == "light") return false;
  if (const SystemTheme own = window->theme(); own != SystemTheme::none) return own == SystemTheme::dark;
  return preference(state) != SystemTheme::light;
}

}  // namespace appearance
}  // namespace kelp::windows
