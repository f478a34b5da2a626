/*
 * Puts the application's root into a keyed group and, when there is a caption builder, adds a bar
 * as the child after it, with a size rounded in device pixels and converted back to points.
 */
#include "kelp/commit/wrap_root.h"

#include <algorithm>
#include <cmath>

namespace kelp::commit {

CaptionSize caption_size(float window_width, float scale) {
  // At scale 1.5, 333.5 points are 500.25 pixels, which round to 500 and go back as about 333.33
  // points.
  const float w = std::max(std::round(window_width * scale), 1.0f);
  const float h = std::max(std::round(46.0f * scale), 1.0f);
  return {.width = w / scale, .height = h / scale};
}

el::El wrap_root(el::El root, float window_width, bool height_from_content, float scale, const CaptionBuilder* caption,
                 std::vector<el::El> storage) {
  root = std::move(root).width_percent(1.0f);
  if (!height_from_content) root = std::move(root).height_percent(1.0f);
  el::El frame = el::El::group().key("kelp-frame");
  storage.clear();
  frame.children_mut() = std::move(storage);
  frame = std::move(frame).child(std::move(root));
  // A pointer to an empty function counts as no caption too.
  if (caption != nullptr && *caption) {
    // Across the top of the window, so that its buttons can sit at its right end.
    const CaptionSize size = caption_size(window_width, scale);
    el::El bar = el::El::group().key("kelp-caption").absolute(0, 0, 0, std::nullopt).height(size.height);
    bar = std::move(bar).children((*caption)(size));
    frame = std::move(frame).child(std::move(bar));
  }
  return frame;
}

}  // namespace kelp::commit
