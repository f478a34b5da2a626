#pragma once
// The file paths of a `text/uri-list`, the form in which file managers offer
// dragged files: one URI a line, lines ending in CR LF, `#` starting a comment.

#include <filesystem>
#include <string_view>
#include <vector>

namespace kelp::platform {

// The local files the list names, in its order. Only `file:` URIs whose host
// is empty or "localhost" name local files; other URIs, malformed escapes
// and paths that are not absolute are left out.
std::vector<std::filesystem::path> file_paths_of_uri_list(std::string_view list);

}  // namespace kelp::platform
