#pragma once
// The machine-readable answer to a window's placement: the display it went
// to, its frame in points and the virtual time, printed as one line.

#include <cstdint>
#include <string>
#include <string_view>

#include "json/value.h"
#include "kelp/tooling/desktop/displays.h"

namespace kelp::desktop::window {

// {"display", "frame": [x, y, width, height], "t"}; numbers that are not
// finite are null.
json::Value::Object placed_answer(const displays::Placed& placed, double t);

// "kelp-placed " and the answer as compact JSON in key order, with a line end.
std::string placed_line(const json::Value::Object& answer);

// A desktop window's line also names the window ("window").
std::string placed_line(std::string_view window, const displays::Placed& placed, double t);

}  // namespace kelp::desktop::window
