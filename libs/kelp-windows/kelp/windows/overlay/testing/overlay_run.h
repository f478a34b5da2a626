#pragma once
// An overlay run for tests: the window registry on the windowing layer's loop
// of a private X server, with a main window that holds the run open (hidden,
// unless the run shows it) and one declared overlay whose runtime paints a pill (a coloured box on a
// clear background) through the real paint road.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/testing/xvfb.h"
#include "kelp/el/el.h"
#include "kelp/platform/event_loop.h"
#include "kelp/platform/wayland/testing/headless_sway.h"
#include "kelp/windows/overlay/host.h"
#include "kelp/windows/registry.h"
#include "kelp/windows/run.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows::overlay::testing {

// The pill: a box of `kPillColour` at (20, 20) to (180, 60) that takes presses
// and drags out; everything else is unpainted.
inline constexpr el::Color kPillColour{0.9f, 0.2f, 0.1f, 1.0f};
el::El pill_view(el::StateRef);

// The pill's overlay: 200 x 80 points, centred 28 points above the bottom edge,
// taking input only in its regions.
OverlaySpec pill_spec();

// The desktop a run starts: a private X server without a window manager, or
// a headless sway (whose wlr layer shell takes the overlay).
enum class Desktop : std::uint8_t { X11, Sway };

// Whether the run's main window stays hidden or is shown from the start.
enum class MainWindow : std::uint8_t { hidden, shown };

class OverlayRun {
 public:
  // Starts its own desktop; `failure()` says why a run could not start.
  // `main_runtime` is handed the main window's runtime once it is made.
  explicit OverlayRun(OverlaySpec spec, Desktop desktop = Desktop::X11, MainWindow main = MainWindow::hidden,
                      std::function<void(runtime::Runtime&)> main_runtime = {});
  // Ends the run if it still goes; then the GPU objects its overlay parked are discarded.
  ~OverlayRun();
  // Ends the run as the loop's exit does: every host goes, the overlay's
  // parking its GPU objects, which stay parked until the run is destroyed.
  void end();

  const std::string& failure() const { return failure_; }
  // Pumps the loop until `done` holds; false when the loop ended first or
  // nothing moved for a minute.
  bool until(const std::function<bool()>& done);
  OverlayHost& host() const;
  WindowHost& main_host() const;
  const OverlayHandle& handle() const { return **handle_; }
  platform::EventLoop& loop() { return *loop_; }
  // The compositor of a sway run.
  platform::wayland::testing::HeadlessSway& sway() const { return *sway_; }
  // The input event kinds the overlay's runtime handled.
  const std::vector<runtime::EventKind>& seen() const { return *seen_; }

 private:
  talvo::fixtures::Xvfb xvfb_;
  std::unique_ptr<platform::wayland::testing::HeadlessSway> sway_;
  std::string failure_;
  std::shared_ptr<std::vector<runtime::EventKind>> seen_ = std::make_shared<std::vector<runtime::EventKind>>();
  std::shared_ptr<std::optional<OverlayHandle>> handle_ = std::make_shared<std::optional<OverlayHandle>>();
  std::unique_ptr<platform::EventLoop> loop_;
  std::unique_ptr<LoopAppHandle> app_;
  std::unique_ptr<RegistryServices> services_;
  std::unique_ptr<Windows> registry_;
  std::unique_ptr<Runner> runner_;
  bool exited_ = false;
};

}  // namespace kelp::windows::overlay::testing
