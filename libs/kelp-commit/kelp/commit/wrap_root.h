#pragma once
// The window root: the application's root element inside the "kelp-frame"
// group, with the window's own caption on top when it draws one.

#include <functional>
#include <optional>
#include <vector>

#include "kelp/el/el.h"

namespace kelp::commit {

struct CaptionSize {
  float width = 0;   // points
  float height = 0;  // points
};

// Builds the caption's children for a caption of the given size.
using CaptionBuilder = std::function<std::vector<el::El>(CaptionSize)>;

// The size handed to the caption builder: the window width and a 46-point
// height, each brought to whole device pixels (at least one).
CaptionSize caption_size(float window_width, float scale);

// `storage`: an emptied child list whose block the frame's children fill.
el::El wrap_root(el::El root, float window_width, bool height_from_content, float scale, const CaptionBuilder* caption,
                 std::vector<el::El> storage = {});

}  // namespace kelp::commit
