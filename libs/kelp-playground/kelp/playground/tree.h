#pragma once
// The story list as a tree: the display order that keeps each group's
// stories together, the group paths, the rows the list shows with collapsed
// groups and the filter applied, and the queries the sidebar and the keys
// ask of it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kelp::playground {

class LiveSession;

struct GroupRow {
  std::string_view path;
  std::size_t first = 0;  // the first index of `order` inside the group
  std::size_t depth = 0;  // the number of '/' in the path
  bool operator==(const GroupRow&) const = default;
};

struct StoryRow {
  std::size_t index = 0;
  std::size_t depth = 0;  // the levels of its group path
  bool operator==(const StoryRow&) const = default;
};

using TreeRow = std::variant<GroupRow, StoryRow>;

namespace live {

// Appends `indices` to `out` depth first: top-level groups in `group_order`
// then in order of first occurrence; inside a group its stories and
// subgroups in order of first occurrence.
void tree_order(const LiveSession& s, const std::vector<std::size_t>& indices, std::size_t depth,
                const std::vector<std::string>& group_order, std::vector<std::size_t>& out);

// Every group and subgroup of `order`, once each, outermost first.
std::vector<std::string> group_paths(const LiveSession& s);

// Every word of the filter occurs in the lower-cased full name.
bool matches_filter(const LiveSession& s, std::size_t index);
// Only while the filter is blank.
bool is_collapsed(const LiveSession& s, std::string_view path);

// The position in `rows` of the first story row.
std::optional<std::size_t> first_story_row(const LiveSession& s);
// The story Enter in the filter opens; none keeps the selection.
std::optional<std::size_t> pick_visible_story(const LiveSession& s);

// The collapsed paths in their saved form: the collapsed ones, or with
// groups collapsed by default the expanded ones.
std::vector<std::string> saved_groups(const LiveSession& s);
// `collapsed` rebuilt from a saved list.
void restore_groups(LiveSession& s, const std::vector<std::string>& saved);

}  // namespace live

namespace tree {

std::vector<TreeRow> rows(const LiveSession& s);

}  // namespace tree
}  // namespace kelp::playground
