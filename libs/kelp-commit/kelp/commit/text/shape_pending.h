#pragma once
// Right after flattening: texts replaced by mostly different ones are marked, so that
// the text caches drop, at the end of the frame, what was laid out of the new text
// earlier and is not used now. A text edited in small steps (typing) is not marked:
// its layouts are where the next layout takes the paragraphs the edit left alone from.
//
// The flatten itself keeps a node's text layout only when the node takes over the very
// text record of the node it replaces, so every other text is laid out afresh.

#include <span>
#include <string_view>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/flatten.h"
#include "kelp/text/text_cx.h"

namespace kelp::commit::text_layout {

// `previous_ids`: the previous list's stable ids, each to its index in `previous`.
void shape_pending(std::span<const FlatNode> nodes, std::span<const FlatNode> previous, const IdMap& previous_ids,
                   text::TextCx& cx);

// Whether `after` is `before` edited in a small step: their common prefix and suffix
// (not overlapping) together cover at least half of the longer text.
bool small_edit(std::string_view before, std::string_view after);

}  // namespace kelp::commit::text_layout
