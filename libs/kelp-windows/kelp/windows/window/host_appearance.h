#pragma once
// The main window as the desktop's appearance sees it: the theme its
// platform window last reported, and the redraw the appearance asks for when
// the desktop's preference changes. That request comes from the portal's
// thread, so it only marks the change and wakes the window through its
// handle; the window reads the appearance again on its own thread.

#include <atomic>
#include <memory>
#include <optional>

#include "kelp/platform/events.h"
#include "kelp/windows/appearance.h"
#include "kelp/windows/handle.h"

namespace kelp::windows {

class HostAppearance final : public AppearanceWindow {
 public:
  explicit HostAppearance(std::shared_ptr<WindowHandle> handle) : handle_(std::move(handle)) {}

  SystemTheme theme() const override { return theme_.load(); }
  void request_redraw() override;

  // On the UI thread: what the platform window reports now.
  void set_platform_theme(std::optional<platform::Theme> theme);
  // Whether the desktop's preference changed since the last call.
  bool take_changed() { return changed_.exchange(false); }

 private:
  std::shared_ptr<WindowHandle> handle_;
  std::atomic<SystemTheme> theme_{SystemTheme::none};
  std::atomic<bool> changed_{false};
};

}  // namespace kelp::windows
