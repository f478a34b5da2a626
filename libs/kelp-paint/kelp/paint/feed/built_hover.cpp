#include "kelp/paint_road/built_hover.h"

#include "kelp/commit/flat_node.h"
#include "kelp/input/hover/hover.h"
#include "kelp/input/hover/looks.h"
#include "kelp/paint_road/painted_input.h"
#include "kelp/runtime/runtime.h"

namespace kelp::paint_road {

bool BuiltHover::update() {
  publish_input(tables_, rt_.nodes, rt_.input.painted);
  rt_.input.regions_stale = false;
  published_ = true;
  const bool held = input::hover::after_paint(rt_, rt_.input.pointer.pos);
  return input::hover::update(rt_, held);
}

}  // namespace kelp::paint_road
