/*
 * Turns a content height into at most one pending resize request per window, skipping heights
 * already asked for.
 */
#include "kelp/commit/apply/window_fit.h"

#include <algorithm>
#include <cmath>

#include "kelp/commit/flat_node.h"

namespace kelp::commit::apply {

float fit_height(float root_height, float scale) {
  // At scale 2, 100.2 becomes 200.4 pixels, is raised to 201 and gives 100.5.
  const float h = std::ceil(root_height * scale - 0.001f) / scale;
  // Must precede the max, which would return the NaN.
  if (std::isnan(h)) return 1.0f;
  return std::max(h, 1.0f);
}

bool fit_window(WindowFit& fit, const FitInputs& in) {
  const float h = fit_height(in.root_height, in.scale);
  // A height already asked for outranks the window's own, so a resize under way is not posted
  // again.
  const float current = fit.pending_height.value_or(in.window_height);
  if (h == current) return false;
  fit.pending_height = h;
  ResizeRequest req{.width = in.window_width, .height = h};
  if (!(in.first_apply || in.tx_instant || in.tx_no_layout_motion || in.reduced_motion)) {
    if (fit.fit_animation && !in.pointer_held) fit.follow = true;
    req.spring = in.tx_spring.value_or(ResizeSpring{});
    req.animate = true;
  }
  req.carried = fit.request ? fit.request->carried : 0;
  fit.request = req;
  return true;
}

bool fit_to_content(WindowFit& fit, const FlatList& nodes, FitInputs in) {
  if (!fit.fit_to_content || nodes.empty()) return false;
  in.root_height = nodes.front().frame.height;
  return fit_window(fit, in);
}

}  // namespace kelp::commit::apply
