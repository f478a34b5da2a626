/*
 * Reduces what lies between two selection points to one number for later comparison. content_hash
 * orders the points and asks list_span which rows of a stack they pass. With a span it hashes the
 * live texts around the stack and then the row keys; without one it hashes the texts between two
 * kept texts of a row or between two live texts. The texts that hold the ends are left out, and
 * fields are fed in a fixed order because the order changes the value.
 */
#include "kelp/selection/rows/content_hash.h"

#include <string_view>
#include <variant>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/flat_tree.h"

namespace kelp::selection::rows {
namespace {

// FNV-1a over length-prefixed fields: deterministic within the process, and
// never written anywhere. An empty sequence is 0.
struct Hasher {
  std::uint64_t h = 14695981039346656037ull;
  // Set by the first byte mixed in, so that value() can tell an untouched hasher from one that was
  // fed.
  bool any = false;
  void bytes(std::string_view b) {
    // The length goes in first so that field boundaries count: "ab", "c" and "a", "bc" hold the
    // same letters but feed different bytes.
    word(b.size());
    for (const char c : b) mix(static_cast<unsigned char>(c));
  }
  void word(std::uint64_t w) {
    // Taking the low byte first by shifting gives the same sequence whatever the machine's byte
    // order.
    for (int i = 0; i < 8; ++i) mix(static_cast<unsigned char>(w >> (8 * i)));
  }
  void mix(unsigned char c) {
    any = true;
    h = (h ^ c) * 1099511628211ull;
  }
  std::uint64_t value() const { return any ? h : 0; }
};

const runtime::virtual_list::VirtualList* stack_list(const RowsCx& cx, std::string_view key) {
  const auto found = cx.stacks.find(key);
  return found == cx.stacks.end() ? nullptr : &found->second.list;
}

// Whether the order key lies after every node of the stack at flat index `l`.
bool after_stack(const OrderKey& k, std::uint64_t l) {
  return k[1] == 0 && k[2] == 0 ? k[0] > 2 * l + 1 : k[0] > 2 * l;
}

void live_texts_around(const RowsCx& cx, const Span& span, std::string_view scope, const OrderKey& ks,
                       const OrderKey& ke, Hasher& h) {
  const std::optional<std::uint32_t> s = find_node(cx.v, scope);
  const std::optional<std::uint32_t> l = find_node(cx.v, span.list);
  if (!s || !l) return;
  for (std::uint32_t i = *s + 1; i < cx.v.nodes.size(); ++i) {
    // The stack's own nodes depend on which rows are in the window, so hashing them would make the
    // value change with scrolling; row_keys covers the rows instead.
    if (i == *l || commit::descends_from(cx.v.nodes, i, *l)) continue;
    if (!in_scope(cx.v, i, *s)) continue;
    const OrderKey k = node_order(cx, i);
    // Strict on both sides, so editing the text that holds an end does not alter this part of the
    // hash.
    if (!(ks < k && k < ke)) continue;
    h.bytes(cx.v.nodes[i].key_path);
    h.bytes(node_text(cx.v, i));
  }
}

void row_keys(const RowsCx& cx, const Span& span, Hasher& h) {
  const runtime::virtual_list::VirtualList* l = stack_list(cx, span.list);
  if (l == nullptr || span.last >= l->row_count()) return;
  // Both bounds are included: rows 3 to 5 feed a count of 3 and then three keys.
  h.word(span.last - span.first + 1);
  for (std::uint64_t r = span.first; r <= span.last; ++r) h.bytes(l->row_keys[r]);
}

// Two kept texts of one row: the kept texts of that row between them, in the scope.
void kept_between(const RowsCx& cx, const KeptPoint& s, const KeptPoint& e, std::string_view scope, Hasher& h) {
  const RowText& rs = kept_text(cx, s);
  const RowText& re = kept_text(cx, e);
  const auto kept = cx.kept.find(s.list);
  if (kept == cx.kept.end()) return;
  for (const RowText& t : kept->second.texts) {
    // Only ordinals strictly between the ends count: with ends at 1 and 4, the texts at 2 and 3
    // are hashed. The start must therefore be the earlier text, which content_hash sees to.
    if (t.row_key != rs.row_key || !(rs.ordinal < t.ordinal && t.ordinal < re.ordinal)) continue;
    if (!t.scope || *t.scope != scope) continue;
    h.bytes(t.key_path);
    h.bytes(t.text->text);
  }
}

// Two live texts: the selectable texts between them in the start's scope.
void live_between(const RowsCx& cx, std::uint32_t start, std::uint32_t end, Hasher& h) {
  // The start's scope decides which texts count; without one nothing is fed.
  const std::optional<std::uint32_t> q = scope_node(cx.v, start);
  if (!q) return;
  for (std::uint32_t i = start + 1; i < end; ++i) {
    if (!in_scope(cx.v, i, *q)) continue;
    h.bytes(cx.v.nodes[i].key_path);
    h.bytes(node_text(cx.v, i));
  }
}

}  // namespace

std::optional<Span> list_span(const RowsCx& cx, const Point& p, const Point& q) {
  // Ordering the points first gives the same span whichever of them is passed first.
  const bool swap = point_order(cx, q) < point_order(cx, p);
  const Point& start = swap ? q : p;
  const Point& end = swap ? p : q;
  const std::optional<Endpoint> ss = endpoint_of(cx.stacks, point_key(cx, start));
  const std::optional<Endpoint> se = endpoint_of(cx.stacks, point_key(cx, end));
  if (!ss && se) return Span{.list = se->list, .first = 0, .last = se->row};
  if (!ss && !se) {
    const OrderKey ks = point_order(cx, start), ke = point_order(cx, end);
    for (const auto& [key, state] : cx.stacks) {
      // An empty stack has no last row to name, and row_count() - 1 would wrap around.
      if (state.list.row_count() == 0) continue;
      const std::optional<std::uint32_t> l = find_node(cx.v, key);
      // The stack must lie between the ends. For a stack at index 7, a start whose first key word
      // is above 14 is already past the stack's node and rules it out.
      if (!l || ks[0] > 2ull * *l || !after_stack(ke, *l)) continue;
      return Span{.list = key, .first = 0, .last = state.list.row_count() - 1};
    }
    return std::nullopt;
  }
  if (ss && !se) {
    const runtime::virtual_list::VirtualList* l = stack_list(cx, ss->list);
    if (l == nullptr || l->row_count() == 0) return std::nullopt;
    return Span{.list = ss->list, .first = ss->row, .last = l->row_count() - 1};
  }
  if (ss->list != se->list || ss->row == se->row) return std::nullopt;
  return Span{.list = ss->list, .first = std::min(ss->row, se->row), .last = std::max(ss->row, se->row)};
}

std::uint64_t content_hash(const RowsCx& cx, const Point& a, const Point& f) {
  const std::optional<std::string> scope = point_scope(cx, a);
  // Returning early for equal points also means the code below can rely on two distinct ends.
  if (!scope || a == f) return 0;
  const bool anchor_first = point_order(cx, a) < point_order(cx, f);
  const Point& start = anchor_first ? a : f;
  const Point& end = anchor_first ? f : a;
  Hasher h;
  if (const std::optional<Span> span = list_span(cx, start, end)) {
    live_texts_around(cx, *span, *scope, point_order(cx, start), point_order(cx, end), h);
    row_keys(cx, *span, h);
    return h.value();
  }
  const auto* ks = std::get_if<KeptPoint>(&start);
  const auto* ke = std::get_if<KeptPoint>(&end);
  // The lists must agree because kept_between looks up only the start's list and compares ordinals
  // within one row.
  if (ks != nullptr && ke != nullptr && ks->list == ke->list) {
    kept_between(cx, *ks, *ke, *scope, h);
  } else if (ks == nullptr && ke == nullptr) {
    live_between(cx, std::get<LivePoint>(start).node, std::get<LivePoint>(end).node, h);
  }
  return h.value();
}

}  // namespace kelp::selection::rows
