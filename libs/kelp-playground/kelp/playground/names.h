#pragma once
// Story names: the group a name belongs to, its leaf label and the paths
// above it, the folded form that story lookup compares with, and the lookup
// of a story by name over a list of story indices.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelp::playground {

class LiveSession;

// "Scenes" or "Pages" for a name without '/'.
inline constexpr std::string_view kScenesGroup = "Scenes";
inline constexpr std::string_view kPagesGroup = "Pages";

namespace tree {

// The path and its ancestors, innermost first (A/B/C, A/B, A).
std::vector<std::string_view> ancestors(std::string_view path);
// The cumulative prefixes, outermost first, ending with the whole path (A, A/B, A/B/C).
std::vector<std::string_view> path_prefixes(std::string_view path);
// The name before its last '/'; none without one.
std::optional<std::string_view> parent_path(std::string_view name);
// The part after the last '/' (the whole name without one).
std::string_view leaf_label(std::string_view name);

}  // namespace tree

namespace live {

// The story's group path: its name before the last '/', else "Scenes" or "Pages".
std::string_view group_of(const LiveSession& s, std::size_t index);

// Letters and digits lower-cased; every run of other characters one '-', none at either end.
std::string fold(std::string_view text);

// The first story over `indices` that matches: by whole name or leaf label,
// then the same ignoring ASCII case, then by folded name.
std::optional<std::size_t> find_story(const LiveSession& s, std::string_view name, const std::vector<std::size_t>& indices);

std::vector<std::string> story_names(const LiveSession& s, const std::vector<std::size_t>& indices);
std::vector<std::string> scene_variant_names(const LiveSession& s, std::size_t scene);

}  // namespace live

// The scene named `name` (all three lookup passes over the scenes alone).
std::optional<std::size_t> scene_index(const LiveSession& s, std::string_view name);

}  // namespace kelp::playground
