#pragma once
// The walk of the static export: which laid-out nodes become HTML elements,
// with which tag, attributes, declarations and inner markup.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/export/static_element.h"

namespace kelp::export_::a11y {

// "main", "navigation", "banner" and the other landmark roles give their
// HTML tag; any other role gives nothing.
std::optional<std::string_view> landmark_tag(std::string_view role);

// A key that starts with an ASCII letter and holds only ASCII letters,
// digits, "-" and "_" is its own id; any other key gives none.
std::optional<std::string> html_id(const std::optional<std::string>& key);

// One record per exported node, in document order. Left out with their
// subtree: excluded, masked-out, leaving and nearly transparent nodes, and
// text inputs; an image's children.
std::vector<StaticElement> element_html(const Source& source);

}  // namespace kelp::export_::a11y
