/*
 * Pairs an application's declaration with a key and its own geometry.
 */
#include "kelp/app/window_spec.h"

#include "kelp/app/app.h"

#include <utility>

namespace kelp::app {

WindowSpec WindowSpec::keyed(std::string_view key, AppSpec app) {
  // Copied first, because .app moves the spec before .geometry is set.
  const WindowGeometry geometry = app.geometry;
  return {.app = std::move(app), .key = std::string(key), .geometry = geometry, .extra = std::nullopt};
}

}  // namespace kelp::app
