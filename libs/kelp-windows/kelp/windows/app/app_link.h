#pragma once
// What the registry hands every host it builds: the application's handle and
// the run loop's proxy that carries wake events to the UI thread.

#include <memory>
#include <utility>

#include "kelp/windows/app/app_handle.h"

namespace kelp::windows {

class LoopProxy;

class AppLink {
 public:
  explicit AppLink(AppHandle app = AppHandle()) : app_(std::move(app)) {}
  virtual ~AppLink() = default;
  // None in runs without a loop to wake.
  virtual std::shared_ptr<LoopProxy> proxy() { return nullptr; }
  const AppHandle& app() const { return app_; }

 private:
  AppHandle app_;
};

}  // namespace kelp::windows
