#pragma once
// Reads HTML into a new rich edit state: the dialect the exporter writes
// (paragraphs, lists, quotes, code blocks, line breaks, inline marks, pills)
// and the common shapes of clipboard HTML besides (headings, divs, b and i,
// inline styles, comments, heads and scripts). One forward scan that never
// fails: malformed markup only loses structure. Pasted HTML is sanitised
// before it gets here.

#include <optional>
#include <string>
#include <string_view>

#include "kelp/el/edit_state.h"

namespace kelp::edit {

// Whether a link mark may carry `target`: relative targets and the http,
// https, mailto and tel schemes.
bool link_ok(std::string_view target);

}  // namespace kelp::edit

namespace kelp::edit::html {

el::EditState parse(std::string_view html);
// `text` with every character reference decoded.
std::string decode_entity(std::string_view text);
// The decoded value of attribute `name` in a tag's attribute text, or none.
std::optional<std::string> attr_value(std::string_view attrs, std::string_view name);

}  // namespace kelp::edit::html
