#pragma once
// A declared window as the window registry opens it: its key, and its host
// built from the window's own copy of the run's options.

#include <memory>

#include "kelp/app/app.h"
#include "kelp/windows/declarations.h"

namespace kelp::app {

class AppDeclaration final : public windows::WindowDecl {
 public:
  AppDeclaration(std::unique_ptr<App> window, tooling::ToolingArgs options)
      : window_(std::move(window)), options_(std::move(options)) {}
  std::string_view key() const override { return window_->key(); }
  // Spends the window.
  std::unique_ptr<windows::AnyHost> build(windows::HostInputs inputs) override;

 private:
  std::unique_ptr<App> window_;
  tooling::ToolingArgs options_;
};

}  // namespace kelp::app
