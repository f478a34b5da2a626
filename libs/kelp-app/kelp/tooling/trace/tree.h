#pragma once
// The element tree of a window at one moment, with its animated values, as
// one JSON document: for tests and tools that check a layout or a state
// without looking at pixels. Secure fields appear without their text and value.

#include <string>

#include "json/value.h"
#include "kelp/el/color.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::tooling::trace {

// `t`: the snapshot time in seconds.
json::Value write_tree(const runtime::Runtime& rt, double t);

// "#rrggbbaa" of a linear colour: red, green and blue converted to sRGB, alpha as it is.
std::string colour_text(const el::Color& linear);

}  // namespace kelp::tooling::trace
