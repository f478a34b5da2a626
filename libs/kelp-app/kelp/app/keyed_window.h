#pragma once
// The one kind of declared window: a window spec under its key.

#include <memory>

#include "kelp/app/app.h"
#include "kelp/app/window_spec.h"

namespace kelp::app {

class KeyedWindow final : public App {
 public:
  // `secondary`: not the application's primary window.
  KeyedWindow(WindowSpec spec, bool secondary) : spec_(std::move(spec)), secondary_(secondary) {}

  static std::unique_ptr<App> main_window(AppSpec spec);

  std::string_view key() const override { return spec_.key; }
  std::vector<std::unique_ptr<App>> take_windows() override;
  tooling::ToolingArgs tooling_args(tooling::ToolingArgs options) override;
  void run_headless(tooling::ToolingArgs options, float scale) override;
  desktop::AppWindow open_virtual(float scale) override;
  std::unique_ptr<windows::AnyHost> open_window(tooling::ToolingArgs options, windows::HostInputs inputs) override;

 private:
  WindowSpec spec_;
  bool secondary_ = false;
};

}  // namespace kelp::app
