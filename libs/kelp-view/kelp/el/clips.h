#pragma once
// Whether an element's box clips its children: its clip flag, or explicit clip
// corners, which clip whatever the flag says.

#include "kelp/el/paint.h"

namespace kelp::el {

inline bool clips_children(const Decoration& d) { return d.clip || d.clip_radii.has_value(); }

}  // namespace kelp::el
