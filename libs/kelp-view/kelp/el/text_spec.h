#pragma once
// Preparing a text record for layout: styled spans cut at the bounds of the
// record's split ranges, and a requested case transform with every range of
// the record moved onto the transformed text.

#include <cstdint>
#include <span>
#include <vector>

#include "kelp/el/edit_field.h"
#include "kelp/el/rc.h"
#include "kelp/el/text_body.h"

namespace kelp::el::text_spec {

// Clears the layout key; a secure record only goes back to its written case.
void prepare(TextBody& body);

// What the commit does to each text record of a new tree before layout:
// strips a secure record of what may not travel with it (link texts,
// selection, rolling and live sources), masks a hidden secure record without
// an edit record, stops on a live text that is not plain single-line text,
// then prepares the record when it needs it. A secure record is left with no
// layout key: it is measured afresh every commit. `edit` is the element's edit
// record, if any. The record is made private to the caller only when one of
// these rules changes it, so a plain text shared with a memoised build stays
// shared.
void prepare_for_commit(Rc<TextBody>& body, const EditField* edit);

inline constexpr const char* kLiveTextNotPlain =
    "live_text requires plain single-line text; use truncate_fade for overflow";

// Appends one copy of `span` per pair of consecutive cut points, with the pair
// as its range.
void split_span(std::span<const std::uint32_t> cuts, const TextSpan& span, std::vector<TextSpan>& out);

}  // namespace kelp::el::text_spec
