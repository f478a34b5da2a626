#pragma once
// The relayout-only commit of a window with virtual lists: the retained flat list is
// laid out again at the current window size and scroll offsets without running the
// view; the materialised rows are measured again and each list's top row is kept where
// it was on screen. When a list needs another window of rows it gives up softly: every
// node goes back whole and the full view step runs instead.

#include <optional>

#include "kelp/commit/remount/remount.h"

namespace kelp::commit::virtual_list {

// The laid-out result, or none when a list needs another window of rows.
std::optional<remount::Outcome> commit(remount::Context& cx);

// Each stack's top row at its viewport's offset, before anything moves.
void capture_anchors(remount::Context& cx);
// Whether a stack's materialised rows still serve its viewport: not near the window's
// edge, and no more than a viewport's extent of rows outside what it shows.
bool windows_cover(const remount::Context& cx);

}  // namespace kelp::commit::virtual_list
