/*
 * Opens the declared window once: build() empties window_, so key() must be called before it.
 */
#include "kelp/app/app_declaration.h"

#include <utility>

namespace kelp::app {

std::unique_ptr<windows::AnyHost> AppDeclaration::build(windows::HostInputs inputs) {
  std::unique_ptr<App> window = std::move(window_);
  return window->open_window(std::move(options_), std::move(inputs));
}

}  // namespace kelp::app
