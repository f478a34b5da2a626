#pragma once
// Key paths: the segments of a node's ancestors and its own, joined by "/".
// A keyed element contributes its key, an unkeyed one "#" and its index among
// its siblings (shared-list siblings counted first); the window root is
// "kelp-frame", without a leading "/".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelp::commit::key_path {

// Appends "/" (unless `path` is empty) and the element's segment.
void push(std::string& path, const std::optional<std::string>& key, std::uint64_t sibling_index);
// `parent` with the segment appended, as a new string.
std::string join(std::string_view parent, const std::optional<std::string>& key, std::uint64_t sibling_index);

// Whether `path` is `ancestor` itself or continues it after a "/".
bool is_self_or_below(std::string_view path, std::string_view ancestor);

}  // namespace kelp::commit::key_path
