/*
 * Input's hit tables are written and their stale mark cleared before the pointer is probed,
 * because the probe reads window state and its answer feeds the hover update returned here.
 */
#include "kelp/paint/feed/built_hover.h"

#include "kelp/commit/flat_node.h"
#include "kelp/input/hover/hover.h"
#include "kelp/input/hover/looks.h"
#include "kelp/paint/feed/painted_input.h"
#include "kelp/window_state/window_state.h"

namespace kelp::paint::feed {

bool BuiltHover::update() {
  publish_input(tables_, window_.nodes, feed_.index(), window_.input.painted, since_, feed_.index_fills());
  window_.input.regions_stale = false;
  published_ = true;
  const bool held = input::hover::after_paint(window_, window_.input.pointer.pos);
  return input::hover::update(window_, held);
}

}  // namespace kelp::paint::feed
