#pragma once
// The window chrome at the close of an apply: the commit's settings replace the
// kept ones when they differ, and while the window has a chrome bar its top
// inset is derived from the bar's state, its offsets return to zero and its
// button style to rest, each change asking the host to take the chrome again.

#include "kelp/runtime/chrome.h"

namespace kelp::commit::apply {

// Whether two settings differ: the inset kinds; with both holding an inset
// the inset values, and with a value-and-pair inset the pairs; the optional
// value's presence, and its value when both hold one. Floats compare by value.
bool chrome_differs(const runtime::ChromeSettings& kept, const runtime::ChromeSettings& next);

// The top inset for a bar in `state`: 0 for state 0 without the extra inset,
// the bar's extent + 46 + 14 for a state with its low bit set, 67 otherwise.
float chrome_top_inset(std::uint32_t state, bool extra_inset, float extent);

// Takes the commit's settings into `chrome` and brings the derived values in line.
void take_chrome(runtime::WindowChrome& chrome, const runtime::ChromeSettings& next);

// Puts the insets back at rest: the offsets at zero, and the top inset at what
// the bar's state gives (0 without a bar). True when that changed either.
bool rest_insets(runtime::WindowChrome& chrome);

}  // namespace kelp::commit::apply
