#pragma once
// The top inset the window's chrome takes: the height at the top of the
// window that its bar of caption buttons covers, as the last apply derived it
// from the bar's state. Views that draw up to the window's top edge leave it
// free.

namespace kelp::runtime {

class Runtime;

// 0 for a window without a bar, or one whose commits go through no commit driver.
float chrome_top_inset(const Runtime& rt);

}  // namespace kelp::runtime
