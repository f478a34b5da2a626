#pragma once
// Right after flattening: the text layouts that the new flat nodes must not keep are
// released, and texts replaced by mostly different ones are marked, so that the text
// caches drop the old text's layouts at the end of the frame. A text edited in small
// steps (typing) is not marked: its layouts are where the next layout takes the
// paragraphs the edit left alone from.

#include <span>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/flatten.h"
#include "kelp/text/text_cx.h"
#include "kelp_layout/store.h"

namespace kelp::commit::text_layout {

// `reused`: the runs of new nodes that memo reuse took over from the previous list.
void shape_pending(std::span<FlatNode> nodes, std::span<const FlatNode> previous,
                   const kelp_layout::store::LayoutStore& store, text::TextCx& cx, std::span<const SpliceRun> reused);

// Whether `after` is `before` edited in a small step: their common prefix and suffix
// (not overlapping) together cover at least half of the longer text.
bool small_edit(std::string_view before, std::string_view after);

}  // namespace kelp::commit::text_layout
