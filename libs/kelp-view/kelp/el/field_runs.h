#pragma once
// The passes a field's display makes over its state's marks and spans, apart from the
// element: the style runs with the pills listed in the same pass over the marks, and the
// spans brought into the order and colours the display keeps.

#include <vector>

#include "kelp/el/edit_state.h"
#include "kelp/el/text_body.h"

namespace kelp::el {

// `state.styled_runs(style, paint)`; with `pills`, the state's pills as well (a box over
// each pill mark's range, in mark order), listed in the runs' pass over the marks: only
// for a state with no pre-edit that is no secret, whose marks show over their own ranges.
StyledRuns field_runs(const EditState& state, const TextStyle& style, const FieldPaint& paint,
                      std::vector<TextPill>* pills);

// A field's spans as its display keeps them: merged into order unless they are in order
// already (each one non-empty and apart from the next, as marks in their normal form
// give), and each underline left for the text's colour (a clear one) given the span's
// colour, else `text_color`. A list in order takes one pass.
void finish_field_spans(std::vector<TextSpan>& spans, Color text_color);

}  // namespace kelp::el
