#pragma once
// The caption buttons of a window that draws its own decorations: minimize,
// maximize (restore while maximized) and close, each a plain button whose
// background answers hover and press and whose icon is drawn from strokes laid
// on the device-pixel grid, so its lines stay crisp at any scale. A press asks
// the window, through the handler's transaction, to minimize, to toggle
// maximized or to close.

#include <vector>

#include "kelp/commit/wrap_root.h"
#include "kelp/el/color.h"
#include "kelp/el/el.h"
#include "kelp/runtime/caption_state.h"

namespace kelp::commit {

inline constexpr float kCaptionButtonWidth = 46.0f;  // points, before snapping

// One caption button of `kind`, `width` × `height` points at device scale `scale`.
el::El caption_buttons(runtime::CaptionButton kind, const runtime::CaptionState& state, el::Color foreground,
                       float width, float height, float scale);

// The kinds the caption bar shows, left to right.
std::vector<runtime::CaptionButton> caption_kinds(const runtime::CaptionState& state);

// The caption bar's children: the buttons at its right end, white on a dark
// window and black on a light one.
CaptionBuilder caption_bar(const runtime::CaptionState& state, bool dark, float scale);

}  // namespace kelp::commit
