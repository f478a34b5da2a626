/*
 * Orders stories by their slash-separated group paths and derives the visible list from that
 * order. tree_order builds a sequence in which a group's stories are adjacent, and rows walks
 * s.order once, comparing each story's path with the groups still open, so it relies on that
 * adjacency. The filter and the collapsed paths are read from the session on each call, and a
 * filter that is not blank overrides collapsing without clearing it. saved_groups and
 * restore_groups convert the collapsed paths to and from their stored form, and must agree on
 * groups_collapsed_by_default.
 */
#include "kelp/playground/tree.h"

#include <algorithm>

#include "base/utf8.h"
#include "base/white_space.h"
#include "kelp/el/case_transform.h"
#include "kelp/playground/folder_keys.h"
#include "kelp/playground/live_session.h"
#include "kelp/playground/names.h"

namespace kelp::playground {
namespace {

// One entry at a level of the tree: a subgroup with its stories, or, without a key, exactly one
// story that sits directly at this level.
struct Bucket {
  std::optional<std::string_view> key;
  std::vector<std::size_t> indices;
};

// Undeclared groups and ungrouped stories share the rank order.size(), so a stable sort leaves
// them in their order behind the declared ones. With order {"b"}, the buckets a, ungrouped, b rank
// 1, 1, 0 and come out as b, a, ungrouped.
std::size_t declared_rank(const std::vector<std::string>& order, const std::optional<std::string_view>& key) {
  if (!key) return order.size();
  const auto at = std::find(order.begin(), order.end(), *key);
  return static_cast<std::size_t>(at - order.begin());
}

// The slash check keeps siblings with a common prefix apart: "a/b" is within "a", but "ab" is not.
// The size comparison must come first, as it keeps the index in range.
bool within(std::string_view group, std::string_view path) {
  return group == path || (group.size() > path.size() && group.starts_with(path) && group[path.size()] == '/');
}

std::string lower(std::string text) {
  return el::text_case::case_transform(el::TextCase::Lower, std::move(text)).shown;
}

// The filter's words, split at runs of white space.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  while (!text.empty()) {
    const std::optional<base::Utf8Char> c = base::decode_utf8_char(text);
    // A byte that does not decode is kept as part of the word, and stepping over one byte ensures
    // the loop ends.
    const std::size_t size = c ? c->size : 1;
    if (c && base::is_white_space(c->value)) {
      if (!word.empty()) words.push_back(std::exchange(word, {}));
    } else {
      word.append(text.substr(0, size));
    }
    text.remove_prefix(size);
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::optional<std::size_t> first_in_order(const LiveSession& s, std::string_view path) {
  for (const std::size_t i : s.order) {
    if (within(live::group_of(s, i), path)) return i;
  }
  return std::nullopt;
}

}  // namespace

namespace live {

void tree_order(const LiveSession& s, const std::vector<std::size_t>& indices, std::size_t depth,
                const std::vector<std::string>& group_order, std::vector<std::size_t>& out) {
  std::vector<Bucket> buckets;
  for (const std::size_t i : indices) {
    const std::vector<std::string_view> paths = tree::path_prefixes(group_of(s, i));
    if (depth >= paths.size()) {
      // A bucket of its own lets a story keep its place between subgroups instead of being
      // gathered before or after them.
      buckets.push_back({.key = std::nullopt, .indices = {i}});
      continue;
    }
    const std::string_view key = paths[depth];
    const auto at = std::find_if(buckets.begin(), buckets.end(), [&](const Bucket& b) { return b.key == key; });
    if (at != buckets.end()) {
      at->indices.push_back(i);
    } else {
      buckets.push_back({.key = key, .indices = {i}});
    }
  }
  // Declared order applies to top-level groups only; deeper levels keep first occurrence.
  if (depth == 0) {
    std::stable_sort(buckets.begin(), buckets.end(), [&](const Bucket& a, const Bucket& b) {
      return declared_rank(group_order, a.key) < declared_rank(group_order, b.key);
    });
  }
  for (const Bucket& b : buckets) {
    if (b.key) {
      tree_order(s, b.indices, depth + 1, group_order, out);
    } else {
      out.push_back(b.indices.front());
    }
  }
}

std::vector<std::string> group_paths(const LiveSession& s) {
  std::vector<std::string> out;
  for (const std::size_t i : s.order) {
    for (const std::string_view p : tree::path_prefixes(group_of(s, i))) {
      if (std::find(out.begin(), out.end(), p) == out.end()) out.emplace_back(p);
    }
  }
  return out;
}

// Words may match in any order and inside longer words: "but red" finds "red button".
bool matches_filter(const LiveSession& s, std::size_t index) {
  if (s.filter_blank()) return true;
  const std::string name = lower(s.name_of(index));
  for (const std::string& word : words_of(lower(s.record.filter.text))) {
    if (name.find(word) == std::string::npos) return false;
  }
  return true;
}

bool is_collapsed(const LiveSession& s, std::string_view path) {
  if (!s.filter_blank()) return false;
  return std::find(s.collapsed.begin(), s.collapsed.end(), path) != s.collapsed.end();
}

std::optional<std::size_t> first_story_row(const LiveSession& s) {
  const std::vector<TreeRow> rows = tree::rows(s);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (const auto* story = std::get_if<StoryRow>(&rows[r])) return story->index;
  }
  return std::nullopt;
}

std::optional<std::size_t> pick_visible_story(const LiveSession& s) {
  // None has two meanings here: the selection already matches, or, from the end of the function,
  // nothing does. With the cursor on a group the selection is not considered, and the first match
  // is taken.
  if (!s.cursor_group && s.selected < s.story_count() && matches_filter(s, s.selected)) return std::nullopt;
  for (const std::size_t i : s.order) {
    if (matches_filter(s, i)) return i;
  }
  return std::nullopt;
}

// With paths a, a/b and c, of which a is collapsed, the collapsed-by-default form stores a/b and
// c.
std::vector<std::string> saved_groups(const LiveSession& s) {
  if (!s.groups_collapsed_by_default) return s.collapsed;
  std::vector<std::string> expanded;
  for (std::string& p : group_paths(s)) {
    if (std::find(s.collapsed.begin(), s.collapsed.end(), p) == s.collapsed.end()) expanded.push_back(std::move(p));
  }
  return expanded;
}

// s.order must be filled first, because the candidate paths come from it.
void restore_groups(LiveSession& s, const std::vector<std::string>& saved) {
  const std::vector<std::string> paths = group_paths(s);
  const std::vector<std::string_view> keys(paths.begin(), paths.end());
  // A path is collapsed when the saved list names it, or, with groups
  // collapsed by default, when it does not.
  const std::vector<std::string_view> kept = filter_folder_keys(keys, saved, s.groups_collapsed_by_default);
  s.collapsed.assign(kept.begin(), kept.end());
}

}  // namespace live

namespace tree {

std::vector<TreeRow> rows(const LiveSession& s) {
  const bool blank = s.filter_blank();
  const auto collapsed = [&](std::string_view p) {
    return blank && std::find(s.collapsed.begin(), s.collapsed.end(), p) != s.collapsed.end();
  };
  std::vector<std::string_view> open;
  std::vector<TreeRow> out;
  for (const std::size_t i : s.order) {
    if (!live::matches_filter(s, i)) continue;
    const std::vector<std::string_view> p = path_prefixes(live::group_of(s, i));
    std::size_t w = 0;
    while (w < open.size() && w < p.size() && open[w] == p[w]) ++w;
    // Drops the groups this story is not in. Going from a/b to a/c keeps a, so only a/c gets a new
    // row.
    open.resize(w);
    for (std::size_t k = w; k < p.size(); ++k) {
      // Only the ancestors count, so a collapsed group still shows its own row while everything
      // beneath it is hidden.
      const bool hidden = std::any_of(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(k), collapsed);
      // The first story is looked up without the filter, so it may be one the filter hides.
      if (!hidden) out.emplace_back(GroupRow{.path = p[k], .first = first_in_order(s, p[k]).value_or(i), .depth = k});
      // Pushed even when hidden, to keep open aligned with the path for the next comparison.
      open.push_back(p[k]);
    }
    if (std::none_of(p.begin(), p.end(), collapsed)) out.emplace_back(StoryRow{.index = i, .depth = p.size()});
  }
  return out;
}

}  // namespace tree
}  // namespace kelp::playground
