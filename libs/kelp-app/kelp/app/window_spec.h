#pragma once
// One window of an application, by key: the application's declaration and
// the window's own copy of the geometry, which the window may change.

#include <any>
#include <optional>
#include <string>
#include <string_view>

#include "kelp/app/app_spec.h"

namespace kelp::app {

struct WindowSpec {
  AppSpec app;
  std::string key;  // the main window's key is "main"
  WindowGeometry geometry;
  std::optional<std::any> extra;  // filled by the runner

  static WindowSpec keyed(std::string_view key, AppSpec app);
};

}  // namespace kelp::app
