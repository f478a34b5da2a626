#include "kelp/tooling/desktop/placed_line.h"

#include <cmath>

#include "json/value.h"

namespace kelp::desktop::window {
namespace {

json::Value finite_or_null(double v) { return std::isfinite(v) ? json::Value(v) : json::Value(nullptr); }

}  // namespace

std::string placed_line(std::string_view window, const displays::Placed& placed, double t) {
  json::Value::Object o{
      {"display", json::Value(static_cast<std::uint64_t>(placed.display))},
      {"frame", json::Value(json::Value::Array{finite_or_null(placed.x), finite_or_null(placed.y),
                                               finite_or_null(placed.width), finite_or_null(placed.height)})},
      {"t", finite_or_null(t)},
      {"window", json::Value(std::string(window))},
  };
  std::string line = "kelp-placed ";
  json::Value(std::move(o)).to_json(line);
  line += '\n';
  return line;
}

}  // namespace kelp::desktop::window
