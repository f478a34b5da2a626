#pragma once
// The kit's vertical scroll group: the content scrolls up and down inside a
// column that may shrink to nothing, with its edges fading as it scrolls.

#include "kelp_kit/controls/shared.h"

namespace kelp_kit {

// `content` as the only child of a column keyed "scroll".
El scroll_column(El content);

}  // namespace kelp_kit
