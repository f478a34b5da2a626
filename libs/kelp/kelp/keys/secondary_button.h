#pragma once
// The secondary (right) pointer button: a press and a release over the same
// target make a click. A text field's click opens its context menu; any other
// target hears `on_secondary_press`. A click on a bare title-bar area asks the
// window host for its title-bar action instead.

#include <optional>
#include <string>

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::secondary {

// What a secondary press leaves for its release besides its target (the
// target is the pointer state's `secondary_press`).
struct PressFlags {
  bool titlebar = false;  // the press hit a bare title-bar area
};

void on_secondary_press(runtime::Runtime& rt, float x, float y);
void on_secondary_release(runtime::Runtime& rt, float x, float y);
// The key path of the element a secondary click at the point is for.
std::optional<std::string> target_at(const runtime::Runtime& rt, float x, float y);

}  // namespace kelp::secondary
