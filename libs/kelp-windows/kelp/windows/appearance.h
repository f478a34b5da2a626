#pragma once
// The desktop's dark or light preference (from the Settings portal, watched
// for the rest of the process's life) combined with the theme the windowing
// layer reports for a window and the theme an application declares.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace kelp::windows {

enum class SystemTheme : std::uint8_t { light = 0, dark = 1, none = 2 };

// A platform window as the appearance sees it.
class AppearanceWindow {
 public:
  virtual ~AppearanceWindow() = default;
  // The windowing layer's own theme for the window (none when it has none).
  virtual SystemTheme theme() const = 0;
  // Safe from any thread: the window re-reads the appearance when it redraws.
  virtual void request_redraw() = 0;
};

// The portal's colour-scheme preference and the windows to tell of changes.
class AppearanceState {
 public:
  // `start_watch` runs once, at the first query that consults the preference.
  explicit AppearanceState(std::function<void()> start_watch) : start_watch_(std::move(start_watch)) {}

  // 0 no preference, 1 prefer dark, 2 prefer light.
  std::uint8_t color_scheme() const { return color_scheme_.load(); }
  // Stores a received value (above 2 counts as none) and asks every
  // registered window that still exists for a redraw when it changed.
  void store(std::uint32_t value);

  void ensure_watching();
  void listen(const std::shared_ptr<AppearanceWindow>& window);

 private:
  std::atomic<std::uint8_t> color_scheme_{0};
  std::once_flag watch_started_;
  std::function<void()> start_watch_;
  std::mutex listeners_mutex_;
  std::vector<std::weak_ptr<AppearanceWindow>> listeners_;
};

// The process's state, whose watcher is the Settings portal's.
AppearanceState& appearance_state();

namespace appearance {

SystemTheme preference(AppearanceState& state = appearance_state());
// The preference when the windowing layer has no theme for the window, else none.
SystemTheme system_theme(const AppearanceWindow& window, AppearanceState& state = appearance_state());
// The declared theme ("dark" or "light", exactly), else the window's theme,
// else the preference, else dark.
bool is_dark(const std::shared_ptr<AppearanceWindow>& window, std::optional<std::string_view> declared,
             AppearanceState& state = appearance_state());

}  // namespace appearance
}  // namespace kelp::windows
