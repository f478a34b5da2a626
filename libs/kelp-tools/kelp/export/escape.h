#pragma once
// Text made safe for the static page: attribute and text escaping, and the
// link targets the page may carry.

#include <string>
#include <string_view>

namespace kelp::export_ {

// Double quote, ampersand, less-than and greater-than as entities; every other
// character, the apostrophe included, unchanged.
std::string escape_html(std::string_view text);

// Whether a link target or image source may be written into the page: a
// relative reference, or an absolute one whose scheme is http, https or
// mailto. The scheme is read as a browser reads it, with control characters
// and white space dropped and letters lower-cased, so "java\nscript:" is
// refused like "javascript:".
bool link_allowed(std::string_view target);

}  // namespace kelp::export_
