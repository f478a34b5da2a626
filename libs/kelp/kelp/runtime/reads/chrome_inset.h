#pragma once
// The top inset the window's chrome takes: the height at the top of the
// window that its bar of caption buttons covers, as the last apply derived it
// from the bar's state. Views that draw up to the window's top edge leave it
// free.

namespace kelp::runtime {

class Runtime;

// 0 for a window without a bar, or one whose commits go through no commit driver.
float chrome_top_inset(const Runtime& rt);

// The host resets the chrome's insets when the platform may have moved the
// window's decorations: a resize, a scale change, a focus change, an
// occlusion. The offsets go back to zero and the top inset to what the bar's
// state gives; a change commits again, so that views lay out around it.
// True when something changed.
bool reset_window_insets(Runtime& rt);
// Whether the last apply asked the host to take the chrome again; the
// question is answered once.
bool take_chrome_refresh(Runtime& rt);

}  // namespace kelp::runtime
