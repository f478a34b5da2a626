#pragma once
// The file paths of a `text/uri-list`, the form in which file managers offer
// dragged files: one URI a line, lines ending in CR LF, `#` starting a comment.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kelp::platform {

// The local files the list names, in its order; URIs that name no local file
// (see base::path_of_file_uri) are left out.
std::vector<std::filesystem::path> file_paths_of_uri_list(std::string_view list);

// A `text/uri-list` of `file:` URIs for the absolute paths among `paths` that hold
// no NUL, in their order, every byte but unreserved ones and "/" percent-escaped.
std::string uri_list_of_paths(const std::vector<std::string>& paths);

}  // namespace kelp::platform
