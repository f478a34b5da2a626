#pragma once
// The HTML form of a range of a rich field, as a copy puts it on the
// clipboard beside the plain text: paragraphs, nested lists, quotes and code
// blocks, soft line breaks, the inline marks as properly nested tags and pills
// as spans with their value. A fragment with no added whitespace, read back by
// the importer.

#include <cstddef>
#include <string>
#include <string_view>

#include "kelp/el/edit_state.h"

namespace kelp::edit::html {

// The HTML of bytes [start, end) of `s` (clamped to the text); `s` is in
// normal form.
std::string export_range(const el::EditState& s, std::size_t start, std::size_t end);
// Appends `text` with the four characters that HTML gives a meaning escaped.
void escape(std::string_view text, std::string& out);

}  // namespace kelp::edit::html
