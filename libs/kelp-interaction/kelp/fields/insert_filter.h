#pragma once
// The cleaning every text about to be typed, pasted or committed by an input
// method goes through before it enters a field: single-line fields take no
// line breaks or other controls, multi-line fields get plain line feeds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kelp/el/edit_state.h"

namespace kelp::edit {

// A cleaned copy of `text` for a field in `line_mode` (none: not set by an
// input). The caller zero-fills the copy once it is used: the text may be secret.
std::string filter_inserted_text(bool secure, std::optional<el::LineMode> line_mode, std::string_view text);

}  // namespace kelp::edit
