#pragma once
// The kit's overlay scroll bar: wraps a finished scroll viewport in a scroll
// area and lays a vertical track with a pill-shaped thumb over its right edge.
// Drawn entirely from live cells: after the first build its own handlers and
// the viewport's scroll reports move it, so scrolling, hovering and dragging
// repaint the window without rebuilding the view.

#include <string>

#include "kelp_kit/controls/shared.h"

namespace kelp_kit {

struct ScrollBar {
  // The scroll area (key `viewport_key`) holding `content`, keyed
  // `content_key`, and the bar over it.
  static El view(const KitTheme& theme, std::string viewport_key, std::string content_key, El content);
};

}  // namespace kelp_kit
