#pragma once
// What the windowed event loop opens at its start: a source of declared
// windows, asked once, when the platform first lets the application run.

#include <memory>
#include <vector>

#include "kelp/app/app.h"
#include "kelp/app/display.h"

namespace kelp::app {

class WindowSource {
 public:
  virtual ~WindowSource() = default;
  // The windows to open, in order, on the platform's displays; asked once.
  virtual std::vector<std::unique_ptr<App>> windows(const std::vector<Display>& displays) = 0;
};

// The plain run's source: the application's one window, keyed "main".
class SpecWindowSource final : public WindowSource {
 public:
  explicit SpecWindowSource(AppSpec spec) : spec_(std::make_unique<AppSpec>(std::move(spec))) {}
  std::vector<std::unique_ptr<App>> windows(const std::vector<Display>& displays) override;

 private:
  std::unique_ptr<AppSpec> spec_;
};

// Windows chosen before the loop started (the one window of several that a
// tooling run opens for real).
class ListWindowSource final : public WindowSource {
 public:
  explicit ListWindowSource(std::vector<std::unique_ptr<App>> windows) : windows_(std::move(windows)) {}
  std::vector<std::unique_ptr<App>> windows(const std::vector<Display>& displays) override;

 private:
  std::vector<std::unique_ptr<App>> windows_;
};

}  // namespace kelp::app
