#include "kelp/selection/rows/points.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "kelp/commit/flat_node.h"
#include "kelp/selection/key_scope.h"
#include "kelp/selection/settle.h"

namespace kelp::selection::rows {
namespace {

using runtime::virtual_list::VirtualList;

const VirtualList* list_of(const RowsCx& cx, std::string_view key) {
  const auto found = cx.stacks.find(key);
  return found == cx.stacks.end() ? nullptr : &found->second.list;
}

bool in_window(const VirtualList& l, std::uint64_t row) { return row >= l.start && row < l.end; }

// The element at `path` lies in row `row_key` of the stack `list`.
bool in_row(std::string_view path, std::string_view list, std::string_view row_key) {
  if (!path.starts_with(list) || path.size() <= list.size() || path[list.size()] != '/') return false;
  const std::string_view rest = path.substr(list.size() + 1);
  return rest.starts_with(row_key) && (rest.size() == row_key.size() || rest[row_key.size()] == '/');
}

std::optional<Point> kept_for(const RowsCx& cx, std::string_view key) {
  const std::optional<Endpoint> end = endpoint_of(cx.stacks, key);
  if (!end || !rows_selectable(cx, end->list)) return std::nullopt;
  const VirtualList* l = list_of(cx, end->list);
  const auto kept = cx.kept.find(end->list);
  if (l == nullptr || in_window(*l, end->row) || kept == cx.kept.end()) return std::nullopt;
  const std::vector<RowText>& texts = kept->second.texts;
  const auto t = std::ranges::find(texts, key, &RowText::key_path);
  if (t == texts.end()) return std::nullopt;
  return KeptPoint{.list = end->list, .text = static_cast<std::size_t>(t - texts.begin())};
}

bool text_holds(std::string_view stored, std::string_view current, std::uint64_t n) {
  return key_path::starts_with_at_char(stored, current, n);
}

// Rows outside the window of a live stack at `l` that lie strictly between two order keys.
bool unbuilt_between(std::uint64_t l, const VirtualList& list, const OrderKey& lo, const OrderKey& hi) {
  const std::uint64_t word = 2 * l + 1;
  if (lo[0] > word || hi[0] < word || list.row_count() == 0) return false;
  const std::uint64_t first = lo[0] == word ? lo[1] + 1 : 0;
  const std::uint64_t last = hi[0] == word ? hi[1] : list.row_count();  // exclusive
  if (first >= last) return false;
  return first < list.start || last > list.end;
}

}  // namespace

std::optional<Endpoint> endpoint_of(const runtime::virtual_list::VirtualStacks& stacks, std::string_view key_path) {
  std::optional<Endpoint> best;
  for (const auto& [list, state] : stacks) {
    if (key_path.size() <= list.size() || !key_path.starts_with(list) || key_path[list.size()] != '/') continue;
    if (best && best->list.size() >= list.size()) continue;
    const std::string_view rest = key_path.substr(list.size() + 1);
    const std::string_view row_key = rest.substr(0, rest.find('/'));
    const std::optional<std::uint64_t> row = state.list.row_index_for_key(row_key);
    if (row) best = Endpoint{.list = list, .row_key = std::string(row_key), .row = *row};
  }
  return best;
}

bool rows_selectable(const RowsCx& cx, std::string_view list_key) {
  const auto found = cx.stacks.find(list_key);
  return found != cx.stacks.end() && !found->second.hidden && find_node(cx.v, list_key).has_value();
}

const RowText& kept_text(const RowsCx& cx, const KeptPoint& p) {
  const auto kept = cx.kept.find(p.list);
  if (kept == cx.kept.end() || p.text >= kept->second.texts.size()) base::fatal("no kept row text at the point");
  return kept->second.texts[p.text];
}

std::string_view point_key(const RowsCx& cx, const Point& p) {
  if (const auto* live = std::get_if<LivePoint>(&p)) return cx.v.nodes[live->node].key_path;
  return kept_text(cx, std::get<KeptPoint>(p)).key_path;
}

std::string_view point_text(const RowsCx& cx, const Point& p) {
  if (const auto* live = std::get_if<LivePoint>(&p)) return node_text(cx.v, live->node);
  return kept_text(cx, std::get<KeptPoint>(p)).text->text;
}

std::optional<std::string> point_scope(const RowsCx& cx, const Point& p) {
  if (const auto* live = std::get_if<LivePoint>(&p)) {
    const std::optional<std::uint32_t> s = scope_node(cx.v, live->node);
    if (!s) return std::nullopt;
    return cx.v.nodes[*s].key_path;
  }
  return kept_text(cx, std::get<KeptPoint>(p)).scope;
}

OrderKey node_order(const RowsCx& cx, std::uint32_t node) {
  for (std::uint32_t a = node; cx.v.nodes[a].parent;) {
    const std::uint32_t parent = *cx.v.nodes[a].parent;
    const commit::OwnKey& own = cx.v.nodes[a].key;
    if (const VirtualList* l = list_of(cx, cx.v.nodes[parent].key_path); l != nullptr && own) {
      if (const std::optional<std::uint64_t> row = l->row_index_for_key(*own)) return {2ull * parent + 1, *row, node};
    }
    a = parent;
  }
  return {2ull * node, 0, 0};
}

OrderKey point_order(const RowsCx& cx, const Point& p) {
  if (const auto* live = std::get_if<LivePoint>(&p)) return node_order(cx, live->node);
  const KeptPoint& k = std::get<KeptPoint>(p);
  const RowText& t = kept_text(cx, k);
  const std::optional<std::uint32_t> l = find_node(cx.v, k.list);
  return {l ? 2ull * *l + 1 : 1, t.row, t.ordinal};
}

std::optional<Point> resolve_path(const RowsCx& cx, std::string_view key) {
  if (const std::optional<SelectionPoint> live = point_for_key(cx.v, key)) return LivePoint{live->node};
  return kept_for(cx, key);
}

std::optional<Point> anchor_point(const RowsCx& cx, const window_state::SelectionState& s) {
  if (!s.anchor_key) return std::nullopt;
  const std::optional<Point> p = resolve_path(cx, *s.anchor_key);
  if (!p) return std::nullopt;
  std::uint64_t n = 0;
  if (!s.focus) {
    n = std::max({s.anchor_offset, s.focus_offset, s.anchor_range.end});
  } else {
    const std::optional<Point> q = resolve_path(cx, s.focus->key);
    // An anchor before its focus covers the rest of its own text.
    n = q && point_order(cx, *p) < point_order(cx, *q) ? s.anchor_text.size()
                                                        : std::max(s.anchor_range.end, s.anchor_offset);
  }
  if (!text_holds(s.anchor_text, point_text(cx, *p), n)) return std::nullopt;
  return p;
}

std::optional<Point> focus_point(const RowsCx& cx, const window_state::SelectionState& s, const std::optional<Point>& anchor) {
  if (!s.focus) return anchor;
  const std::optional<Point> q = resolve_path(cx, s.focus->key);
  if (!q) return std::nullopt;
  const std::uint64_t n =
      anchor && point_order(cx, *anchor) < point_order(cx, *q) ? s.focus_offset : s.focus->text.size();
  // Two texts are one selection only inside one scope.
  const std::optional<std::string> qs = point_scope(cx, *q);
  const std::optional<std::string> as = anchor ? point_scope(cx, *anchor) : std::nullopt;
  if (!qs || !as || *qs != *as) return std::nullopt;
  if (!text_holds(s.focus->text, point_text(cx, *q), n)) return std::nullopt;
  return q;
}

bool is_backward(const RowsCx& cx, const window_state::SelectionState& s) {
  const std::optional<Point> a = anchor_point(cx, s);
  const std::optional<Point> f = a ? focus_point(cx, s, a) : std::nullopt;
  if (!a || !f) return false;
  if (*a == *f) return s.focus_offset < s.anchor_offset;
  return point_order(cx, *f) < point_order(cx, *a);
}

bool covers_hidden_rows(const RowsCx& cx, const window_state::SelectionState& s) {
  const std::optional<Point> a = anchor_point(cx, s);
  const std::optional<Point> f = a ? focus_point(cx, s, a) : std::nullopt;
  if (!a || !f) return false;
  if (std::holds_alternative<KeptPoint>(*a) || std::holds_alternative<KeptPoint>(*f)) return true;
  if (*a == *f) return false;
  const OrderKey ka = point_order(cx, *a), kf = point_order(cx, *f);
  const OrderKey& lo = std::min(ka, kf);
  const OrderKey& hi = std::max(ka, kf);
  for (const auto& [key, state] : cx.stacks) {
    const std::optional<std::uint32_t> l = find_node(cx.v, key);
    if (l && unbuilt_between(*l, state.list, lo, hi)) return true;
  }
  return false;
}

void refresh_endpoints(const RowsCx& cx, const window_state::SelectionState& s) {
  std::vector<Endpoint> ends;
  if (s.anchor_key) {
    for (const std::string* key : {&*s.anchor_key, s.focus ? &s.focus->key : nullptr}) {
      if (key == nullptr) continue;
      if (std::optional<Endpoint> e = endpoint_of(cx.stacks, *key)) ends.push_back(std::move(*e));
    }
  }
  for (auto& [list, kept] : cx.kept) {
    std::vector<std::string> keys;
    for (const Endpoint& e : ends) {
      if (e.list == list && std::ranges::find(keys, e.row_key) == keys.end()) keys.push_back(e.row_key);
    }
    const auto held = [&](std::string_view row_key) { return std::ranges::find(keys, row_key) != keys.end(); };
    std::erase_if(kept.texts, [&](const RowText& t) { return !held(t.row_key); });
    std::erase_if(kept.handlers, [&](const RowCopyHandler& h) {
      return std::ranges::none_of(keys, [&](const std::string& k) { return in_row(h.key_path, list, k); });
    });
    kept.keys = std::move(keys);
  }
  std::erase_if(cx.kept, [](const auto& e) { return e.second.empty(); });
  for (const Endpoint& e : ends) {
    if (rows_selectable(cx, e.list)) keep_row(cx, e.list, e.row);
  }
}

void set_from_points(const RowsCx& cx, window_state::SelectionState& s, const Point& first, const Point& last) {
  s.anchor_key = std::string(point_key(cx, first));
  s.anchor_text = std::string(point_text(cx, first));
  s.anchor_offset = 0;
  if (first == last) {
    s.focus.reset();
    s.focus_offset = s.anchor_text.size();
    s.anchor_range = {0, s.anchor_text.size()};
  } else {
    s.focus = window_state::FocusEnd{.key = std::string(point_key(cx, last)), .text = std::string(point_text(cx, last))};
    s.focus_offset = s.focus->text.size();
    s.anchor_range = {0, 0};
  }
  s.granularity = window_state::Granularity::character;
  s.dragging = false;
  after_change(cx, s);
}

void after_change(const RowsCx& cx, window_state::SelectionState& s) {
  refresh_endpoints(cx, s);
  settle(cx.v, s);
  if (const std::optional<Point> a = anchor_point(cx, s)) {
    s.remembered_scope = point_scope(cx, *a).value_or(std::string(point_key(cx, *a)));
  }
}

}  // namespace kelp::selection::rows
