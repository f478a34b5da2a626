/*
 * Sets selections whose ends may lie in rows of a virtual stack that have no live nodes. Such a
 * row is handled in a fixed order: its texts are extracted, the wanted one is picked by key path
 * or scope, the row is kept, and only then is the key path resolved to a point. Rows inside the
 * built window are read from the flat nodes instead. Select-all works from the anchor or the
 * remembered scope, while the two request functions share one search over the rows outside the
 * windows.
 */
#include "kelp/selection/rows/select.h"

#include <algorithm>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/flat_tree.h"
#include "kelp/selection/rows/extract.h"
#include "kelp/selection/text_at.h"
#include "kelp_layout/keys/path_match.h"

namespace kelp::selection::rows {
namespace {

using runtime::virtual_list::VirtualList;
using Scope = std::optional<std::string>;

// Counted for each stack separately, and only over rows outside its window. With the window at
// rows 100 to 149, the rows tried are 0 to 99 and 150 to 10,049. Rows named by the key are not
// limited.
constexpr std::uint64_t kRowSearchLimit = 10'000;

// The scope is given as a key path and not as a flat index, so that it can be compared with the
// scope of an extracted text, which has no flat index.
Scope scope_of(const RowsCx& cx, std::uint32_t i) {
  const std::optional<std::uint32_t> s = scope_node(cx.v, i);
  return s ? Scope(cx.v.nodes[*s].key_path) : std::nullopt;
}

// A live selectable text in scope `s` (any scope when there is none).
bool matches(const RowsCx& cx, std::uint32_t i, const Scope& s) {
  // With a scope given, a text outside every scope does not match, because an empty scope never
  // equals a set one.
  return is_selectable(cx.v, i) && (!s || scope_of(cx, i) == s);
}

// The slash check keeps sibling rows apart: "list/r10/a" starts with "list/r1", but the next
// character is "0", so it is not in that row.
bool in_row_path(std::string_view path, std::string_view row_path) {
  return path == row_path ||
         (path.size() > row_path.size() && path.starts_with(row_path) && path[row_path.size()] == '/');
}

// The end text of a row: built, kept and resolved; none when the row has
// no text in the scope. `resolved` is none when the text did not resolve.
struct RowEnd {
  // Not found lets the caller go on to the next row. Found without a point stops the search: the
  // first end then gives up, and the last end falls back to the first.
  bool found = false;
  std::optional<Point> resolved;
};

RowEnd end_in_row(const RowsCx& cx, const std::string& list, std::uint64_t r, const Scope& s, bool last) {
  std::vector<RowText> texts;
  std::vector<RowCopyHandler> handlers;
  extract_row(cx, list, r, texts, handlers);
  std::optional<std::string> key;
  for (std::size_t k = 0; k < texts.size() && !key; ++k) {
    // With three texts, a search for the last one reads 2, 1, 0.
    const RowText& t = texts[last ? texts.size() - 1 - k : k];
    if (!s || t.scope == s) key = t.key_path;
  }
  if (!key) return {};
  // The row is kept only once a text has matched, so rows merely looked through are not kept by
  // this function. Resolving comes after keeping.
  keep_row(cx, list, r);
  return {.found = true, .resolved = resolve_path(cx, *key)};
}

// The first (or last) live text of row `r`'s nodes inside [from, to].
std::optional<Point> live_in_row(const RowsCx& cx, const std::string& row_path, std::uint32_t from, std::uint32_t to,
                                 const Scope& s, bool last) {
  // Both bounds are included, and from > to reads nothing, as for a stack without child nodes.
  for (std::uint32_t k = 0; from + k <= to; ++k) {
    const std::uint32_t i = last ? to - k : from + k;
    if (in_row_path(cx.v.nodes[i].key_path, row_path) && matches(cx, i, s)) return LivePoint{i};
  }
  return std::nullopt;
}

bool key_matches(std::string_view key, std::string_view path, const std::optional<std::string>& own) {
  return path == key ||
         kelp_layout::path_matches_key(key, path, own ? std::optional<std::string_view>(*own) : std::nullopt);
}

// Rows outside the window of each live stack whose rows are selectable:
// the rows named by a segment of `key` when there are any, else the first
// rows up to the search limit.
template <class Visit>
bool search_rows(const RowsCx& cx, std::string_view key, Visit visit) {
  // "vp/list/r7/a" gives "vp", "list", "r7" and "a". Each is compared with whole row keys, so "r7"
  // does not name row "r70".
  std::vector<std::string_view> segments;
  for (std::size_t at = 0; at <= key.size();) {
    const std::size_t slash = std::min(key.find('/', at), key.size());
    segments.push_back(key.substr(at, slash - at));
    at = slash + 1;
  }
  for (const auto& [list, state] : cx.stacks) {
    if (!rows_selectable(cx, list)) continue;
    const VirtualList& vl = state.list;
    std::vector<std::uint64_t> rows;
    std::vector<std::uint64_t> outside;
    for (std::uint64_t r = 0; r < vl.row_count(); ++r) {
      if (r >= vl.start && r < vl.end) continue;
      if (std::ranges::find(segments, vl.row_keys[r]) != segments.end()) rows.push_back(r);
      if (outside.size() < kRowSearchLimit) outside.push_back(r);
    }
    // The choice is made per stack: one stack may visit only its named rows while the next, with
    // none named, visits its first rows. An empty answer from the visit means go on; true or false
    // ends the search over all stacks.
    for (const std::uint64_t r : rows.empty() ? outside : rows) {
      if (std::optional<bool> done = visit(list, r)) return *done;
    }
  }
  return false;
}

}  // namespace

// The first end is looked for forwards, in the live nodes before the stack and then row by row;
// the last end backwards, in the nodes after the stack and then from the last row. Both searches
// stop at the first hit, so few rows need extracting when the outer rows hold texts.
std::optional<std::pair<Point, Point>> select_all_bounds(const RowsCx& cx, std::uint32_t element) {
  const input::HitView& v = cx.v;
  const std::uint32_t element_end = commit::subtree_last(v.nodes, element);
  std::optional<std::string> list;
  for (std::uint32_t i = element; i <= element_end && !list; ++i) {
    const auto st = cx.stacks.find(v.nodes[i].key_path);
    if (st != cx.stacks.end() && st->second.list.row_count() > 0) list = st->first;
  }
  if (!list) return std::nullopt;
  const std::optional<std::uint32_t> l = find_node(v, *list);
  if (!l) return std::nullopt;
  const VirtualList& vl = cx.stacks.at(*list).list;
  const std::uint32_t list_end = commit::subtree_last(v.nodes, *l);
  // An element that is a scope itself is used directly, since the ancestor lookup would skip it.
  // Without any scope the first text found decides which scope the last one must share.
  Scope scope = v.nodes[element].selection_scope ? Scope(v.nodes[element].key_path) : scope_of(cx, element);

  std::optional<Point> first;
  for (std::uint32_t i = element; i < *l && !first; ++i) {
    if (matches(cx, i, scope)) first = LivePoint{i};
  }
  for (std::uint64_t r = 0; r < vl.row_count() && !first; ++r) {
    if (r >= vl.start && r < vl.end) {
      first = live_in_row(cx, *list + "/" + vl.row_keys[r], *l + 1, element_end, scope, false);
      continue;
    }
    const RowEnd e = end_in_row(cx, *list, r, scope, false);
    if (!e.found) continue;
    if (!e.resolved) return std::nullopt;
    first = e.resolved;
  }
  if (!first) return std::nullopt;
  if (!scope) {
    scope = point_scope(cx, *first);
    // A text without a scope cannot be joined with another one, so it is selected alone.
    if (!scope) return std::pair{*first, *first};
  }

  std::optional<Point> last;
  for (std::uint32_t i = element_end; i > list_end && !last; --i) {
    if (matches(cx, i, scope)) last = LivePoint{i};
  }
  for (std::uint64_t k = 0; k < vl.row_count() && !last; ++k) {
    // The counter runs up because a row number is unsigned and could not fall below zero to end
    // the loop. Three rows are visited as 2, 1, 0.
    const std::uint64_t r = vl.row_count() - 1 - k;
    if (r >= vl.start && r < vl.end) {
      last = live_in_row(cx, *list + "/" + vl.row_keys[r], *l + 1, list_end, scope, true);
      continue;
    }
    const RowEnd e = end_in_row(cx, *list, r, scope, true);
    if (!e.found) continue;
    last = e.resolved ? e.resolved : first;
  }
  if (!last) last = first;

  // Finding the last end may keep another row after the first end was resolved, so both are
  // resolved again from their key paths once no more rows will be kept.
  const std::string first_key(point_key(cx, *first)), last_key(point_key(cx, *last));
  std::optional<Point> a = resolve_path(cx, first_key), b = resolve_path(cx, last_key);
  if (!a || !b) return std::nullopt;
  return std::pair{std::move(*a), std::move(*b)};
}

std::optional<std::string> select_all(const RowsCx& cx, window_state::SelectionState& s) {
  const std::optional<Point> a = anchor_point(cx, s);
  std::optional<std::uint32_t> target;
  if (a && std::holds_alternative<KeptPoint>(*a)) {
    const std::optional<std::string> scope = point_scope(cx, *a);
    if (!scope) {
      const std::string key(point_key(cx, *a));
      set_from_points(cx, s, *a, *a);
      return key;
    }
    target = find_node(cx.v, *scope);
    // The scope has no live node, so it is looked for among the kept row's own texts, and the
    // selection runs from the first to the last of them that has this scope.
    if (!target) {
      const KeptPoint& k = std::get<KeptPoint>(*a);
      const std::vector<RowText>& texts = cx.kept.at(k.list).texts;
      const auto in = [&](const RowText& t) { return t.scope == scope; };
      const auto first = std::ranges::find_if(texts, in);
      if (first == texts.end()) return std::nullopt;
      // The base of a reverse iterator lies one past its element: a match at index 4 has base 5,
      // hence the step back. The forward search has already proved that a match exists.
      const auto last = std::find_if(texts.rbegin(), texts.rend(), in).base() - 1;
      const std::string list = k.list;
      set_from_points(cx, s, KeptPoint{list, static_cast<std::size_t>(first - texts.begin())},
                      KeptPoint{list, static_cast<std::size_t>(last - texts.begin())});
      return *scope;
    }
  } else if (a) {
    target = scope_node(cx.v, std::get<LivePoint>(*a).node);
  } else if (s.remembered_scope) {
    target = find_node(cx.v, *s.remembered_scope);
  }
  // A remembered key may name a plain text instead of a scope. That case, and an anchor without a
  // scope, is left to the live-only select-all.
  if (!target || !cx.v.nodes[*target].selection_scope) return std::nullopt;
  const std::optional<std::pair<Point, Point>> bounds = select_all_bounds(cx, *target);
  if (!bounds) return std::nullopt;
  const std::string key = cx.v.nodes[*target].key_path;
  set_from_points(cx, s, bounds->first, bounds->second);
  return key;
}

bool select_range_in_rows(const RowsCx& cx, window_state::SelectionState& s, std::string_view key, std::uint64_t start,
                          std::uint64_t end) {
  return search_rows(cx, key, [&](const std::string& list, std::uint64_t r) -> std::optional<bool> {
    std::vector<RowText> texts;
    std::vector<RowCopyHandler> handlers;
    extract_row(cx, list, r, texts, handlers);
    const auto t = std::ranges::find_if(texts, [&](const RowText& t) { return key_matches(key, t.key_path, t.own_key); });
    if (t == texts.end()) return std::nullopt;
    const std::string text = t->text->text, path = t->key_path;
    // A reversed request collapses at its start: 7 to 3 is treated as 7 to 7.
    const std::uint64_t lo = clamp_to_char(text, start), hi = clamp_to_char(text, std::max(start, end));
    keep_row(cx, list, r);
    // A matching text that does not resolve ends the whole search with false; no later row is
    // tried.
    if (!resolve_path(cx, path)) return false;
    s.select_in_text(path, text, lo, hi);
    after_change(cx, s);
    return true;
  });
}

bool select_all_in_rows(const RowsCx& cx, window_state::SelectionState& s, std::string_view key) {
  return search_rows(cx, key, [&](const std::string& list, std::uint64_t r) -> std::optional<bool> {
    std::vector<RowText> texts;
    std::vector<RowCopyHandler> handlers;
    extract_row(cx, list, r, texts, handlers);
    const std::string& row_key = cx.stacks.at(list).list.row_keys[r];
    // A key that names the row itself takes all its texts as targets, not just those whose own
    // path matches.
    const bool whole_row = key_matches(key, list + "/" + row_key, row_key);
    std::vector<const RowText*> targets;
    for (const RowText& t : texts) {
      if (whole_row || key_matches(key, t.key_path, t.own_key)) targets.push_back(&t);
    }
    if (targets.empty()) return std::nullopt;
    const RowText* first = targets.front();
    const RowText* last = first;
    // The range ends at the last target that shares the first one's scope. Scopes A, B, A give the
    // first and third text; a first target without a scope is selected alone.
    if (first->scope) {
      for (const RowText* t : targets) {
        if (t->scope == first->scope) last = t;
      }
    }
    const std::string first_key = first->key_path, last_key = last->key_path;
    keep_row(cx, list, r);
    std::optional<Point> a = resolve_path(cx, first_key), b = resolve_path(cx, last_key);
    if (!a || !b) return false;
    set_from_points(cx, s, *a, *b);
    return true;
  });
}

}  // namespace kelp::selection::rows
