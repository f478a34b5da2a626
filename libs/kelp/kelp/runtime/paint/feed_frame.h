#pragma once
// What the effect feed reads of a runtime besides its window state: its colours,
// focus-ring style and animation clocks, as they stand now.

#include "kelp/paint/feed/effect_feed.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::runtime::paint {

kelp::paint::feed::WindowFrame feed_frame(const Runtime& rt);

}  // namespace kelp::runtime::paint
