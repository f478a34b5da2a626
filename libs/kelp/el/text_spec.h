#pragma once
// Preparing a text record for layout: styled spans cut at the bounds of the
// record's split ranges, and a requested case transform with every range of
// the record moved onto the transformed text.

#include <cstdint>
#include <span>
#include <vector>

#include "kelp/el/text_body.h"

namespace kelp::el::text_spec {

// Clears the layout key; a secure record only goes back to its written case.
void prepare(TextBody& body);

// Appends one copy of `span` per pair of consecutive cut points, with the pair
// as its range.
void split_span(std::span<const std::uint32_t> cuts, const TextSpan& span, std::vector<TextSpan>& out);

}  // namespace kelp::el::text_spec
