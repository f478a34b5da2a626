/*
 * Turns a window's placement into one line of JSON behind a fixed prefix. placed_answer builds the
 * object, the window overload adds the window's name to it, and both ways end in the overload that
 * writes the text.
 */
#include "kelp/tooling/desktop/placed_line.h"

#include <cmath>
#include <utility>

namespace kelp::desktop::window {
namespace {

// JSON has no form for infinity or NaN, so such a number becomes null and the line still parses.
json::Value finite_or_null(double v) { return std::isfinite(v) ? json::Value(v) : json::Value(nullptr); }

}  // namespace

json::Value::Object placed_answer(const displays::Placed& placed, double t) {
  return {
      {"display", json::Value(static_cast<std::uint64_t>(placed.display))},
      {"frame", json::Value(json::Value::Array{finite_or_null(placed.x), finite_or_null(placed.y),
                                               finite_or_null(placed.width), finite_or_null(placed.height)})},
      {"t", finite_or_null(t)},
  };
}

std::string placed_line(const json::Value::Object& answer) {
  std::string line = "kelp-placed ";
  json::Value(answer).to_json(line);
  line += '\n';
  return line;
}

std::string placed_line(std::string_view window, const displays::Placed& placed, double t) {
  json::Value::Object answer = placed_answer(placed, t);
  answer["window"] = json::Value(std::string(window));
  return placed_line(answer);
}

}  // namespace kelp::desktop::window
