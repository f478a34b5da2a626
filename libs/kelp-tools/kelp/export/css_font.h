#pragma once
// The font declarations of an exported text element.

#include "kelp/el/text_body.h"
#include "kelp/export/css_values.h"

namespace kelp::export_::css {

// Appends to `list`; a text element is a block unless its layout already
// names a display.
void font(const el::TextBody& body, Declarations& list);

}  // namespace kelp::export_::css
