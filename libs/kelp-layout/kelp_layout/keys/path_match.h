#pragma once
// How a key path that the application wrote names a node: by the node's own key, or
// by an anchor carried by a span of its text. Key paths are segments joined by "/";
// an unkeyed wrapper contributes "#" and its index, and queries skip those segments.

#include <optional>
#include <string_view>

namespace kelp_layout {

// Whether `query` names the node with key path `path` and own key `own_key`: the query
// ends with the own key and its leading segments match the path's from the end, the
// path's "#" segments skipped.
bool path_matches_key(std::string_view query, std::string_view path, std::optional<std::string_view> own_key);

// The same for an anchor of the node's text, which counts as a child segment under the
// node's path.
bool path_matches_anchor(std::string_view query, std::string_view path, std::string_view anchor);

namespace key_index {

// Whether some part of `text` that follows a "/" equals `needle`.
bool ends_with_segment(std::string_view text, std::string_view needle);

}  // namespace key_index

}  // namespace kelp_layout
