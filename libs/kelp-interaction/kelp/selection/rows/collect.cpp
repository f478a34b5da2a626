/*
 * Gathers the pieces and joined text of a selection that may run through a virtual stack. collect
 * resolves both ends to points, sorts them by order key and feeds a Collector in document order:
 * live texts before the stack, the stack's rows, then live texts after it. The Collector clips
 * texts to the selection, chooses separators and turns full at the byte limit, which ends the
 * walks. selection_copy runs collect and lets a copy handler around both ends replace the text.
 */
#include "kelp/selection/rows/collect.h"

#include <algorithm>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/flat_tree.h"
#include "kelp/selection/copy_text.h"
#include "kelp/selection/rows/row_texts.h"

namespace kelp::selection::rows {
namespace {

using runtime::virtual_list::VirtualList;

bool descends_from(const input::HitView& v, std::uint32_t i, std::uint32_t root) {
  return commit::descends_from(v.nodes, i, root);
}

// One end of the selection with its order key worked out once, since the Collector compares that
// key with the key of each text it is offered.
struct End {
  Point point;
  OrderKey key;
  std::uint64_t offset = 0;
};

// The walk's output and what its separators remember.
class Collector {
 public:
  Collector(const RowsCx& cx, const End& start, const End& end, std::string_view scope,
            std::optional<std::uint32_t> base)
      : cx_(cx), start_(start), end_(end), scope_(scope), base_(base) {
    // This is a view into the node's key path, so the nodes must outlive the Collector, as must
    // the context it holds by reference.
    if (base) base_path_ = cx.v.nodes[*base].key_path;
  }

  bool full() const { return full_; }
  const std::string& scope() const { return scope_; }

  // One live text node; skipped outside the selection.
  void live(std::uint32_t n) {
    const OrderKey k = node_order(cx_, n);
    if (k < start_.key || end_.key < k) return;
    const std::uint64_t len = node_text(cx_.v, n).size();
    // An offset counts only in the text that holds that end; texts in between are taken whole.
    // With a start offset of 2 in a 5-byte text, bytes 2 to 5 are taken. The min keeps an offset
    // beyond the text's present length from reading past it.
    const std::uint64_t s = is_live_end(start_, n) ? std::min(start_.offset, len) : 0;
    const std::uint64_t e = is_live_end(end_, n) ? std::min(end_.offset, len) : len;
    // An empty share adds no piece and no separator, and leaves previous_live_ at the last text
    // that did add something.
    if (s >= e) return;
    std::optional<char> sep = newline();
    // Two live texts in a row are joined by what separator() finds between their nodes, of which
    // only the first character is used; an empty answer joins them directly.
    if (previous_live_) {
      const std::string_view between = separator(cx_.v, *previous_live_, n, text_);
      sep = between.empty() ? std::nullopt : std::optional<char>(between.front());
    }
    add(selection::piece(cx_.v, n, s, e, base_.has_value(), base_.value_or(0)), sep);
    previous_live_ = n;
  }

  // One text of a row outside the window, taken from the kept texts or
  // built for this collection; `l` is the stack's flat index.
  void row_text(const RowText& t, std::uint64_t l, std::size_t& taken_in_row) {
    if (t.scope != scope_) return;
    // Texts of one stack share the first word, 15 for a stack at index 7, and differ by row and
    // then by ordinal within the row.
    const OrderKey k{2 * l + 1, t.row, t.ordinal};
    if (k < start_.key || end_.key < k) return;
    const std::uint64_t len = t.text->text.size();
    const std::uint64_t s = k == start_.key ? std::min(start_.offset, len) : 0;
    const std::uint64_t e = k == end_.key ? std::min(end_.offset, len) : len;
    if (s >= e) return;
    // A tab can only join texts of the same row, so the caller must pass a counter that starts at
    // zero for each row. Texts clipped to nothing are not counted, so the first text really taken
    // from a row starts on a new line.
    const std::optional<char> sep = taken_in_row > 0 && t.tab ? std::optional<char>('\t') : newline();
    ++taken_in_row;
    add(piece_of_row_text(t, s, e, base_path_), sep);
  }

  // Called when the walk passes a row outside the window: the last live text is then no longer the
  // direct neighbour of the next one, and live() must fall back to a line break.
  void forget_live() { previous_live_.reset(); }

  // Moves the text and pieces out, so it is the last call on a Collector.
  std::optional<el::SelectedText> finish(bool backward) {
    if (text_.empty()) return std::nullopt;
    return el::SelectedText{.pieces = std::move(pieces_), .text = std::move(text_), .backward = backward, .cut = cut_};
  }

  // The walk stopped before the selection's end.
  void mark_cut() { cut_ = true; }

  std::uint64_t size() const { return text_.size(); }

 private:
  static bool is_live_end(const End& e, std::uint32_t n) {
    const auto* live = std::get_if<LivePoint>(&e.point);
    return live != nullptr && live->node == n;
  }

  // None before the first piece; a line break unless the text ends with one.
  std::optional<char> newline() const {
    if (pieces_.empty() || text_.ends_with('\n')) return std::nullopt;
    return '\n';
  }

  void add(el::SelectedPiece p, std::optional<char> sep) {
    // The text is appended before the piece is moved into the list, because append_capped reads it
    // from the piece.
    full_ = append_capped(text_, p.text, sep, kCopyLimit);
    if (full_) cut_ = true;  // the piece or its separator did not go in whole
    pieces_.push_back(std::move(p));
  }

  const RowsCx& cx_;
  End start_, end_;
  std::string scope_;
  std::optional<std::uint32_t> base_;
  std::optional<std::string_view> base_path_;
  bool cut_ = false;
  std::string text_;
  std::vector<el::SelectedPiece> pieces_;
  std::optional<std::uint32_t> previous_live_;
  bool full_ = false;
};

// The stack an end lies in, else the first stack of the scope's subtree.
std::optional<std::string> choose_list(const RowsCx& cx, const End& start, const End& end, std::uint32_t scope) {
  // The start is tried before the end, so when the ends lie in two stacks the start's stack is
  // chosen.
  for (const End* e : {&start, &end}) {
    if (std::optional<Endpoint> ep = endpoint_of(cx.stacks, point_key(cx, e->point))) return std::move(ep->list);
  }
  for (std::uint32_t i = scope; i < cx.v.nodes.size() && (i == scope || descends_from(cx.v, i, scope)); ++i) {
    if (cx.stacks.contains(cx.v.nodes[i].key_path)) return cx.v.nodes[i].key_path;
  }
  return std::nullopt;
}

// The row of an end that lies in stack `list`.
std::optional<std::uint64_t> row_in(const RowsCx& cx, const End& e, std::string_view list) {
  const std::optional<Endpoint> ep = endpoint_of(cx.stacks, point_key(cx, e.point));
  if (!ep || ep->list != list) return std::nullopt;
  return ep->row;
}

// Both ends are texts of one kept row: its kept texts between them.
void one_row(const RowsCx& cx, Collector& c, const KeptPoint& start) {
  // Kept texts are matched by row key and taken in stored order. One counter serves the whole loop
  // because all the texts taken belong to a single row.
  const RowText& first = kept_text(cx, start);
  const std::optional<std::uint32_t> l = find_node(cx.v, start.list);
  std::size_t taken = 0;
  for (const RowText& t : cx.kept.at(start.list).texts) {
    if (t.row_key != first.row_key) continue;
    c.row_text(t, l ? *l : 0, taken);
    if (c.full()) return;
  }
}

// The rows of the stack at flat index `l` from the start's row to the end's.
void walk_rows(const RowsCx& cx, Collector& c, const End& start, const End& end, const std::string& list,
               std::uint32_t l, std::uint32_t scope) {
  // The lookup throws for an unknown stack; collect checks that the list is present before it
  // calls this.
  const VirtualList& vl = cx.stacks.at(list).list;
  // Must come before the default for the last row, since row_count() - 1 would wrap around on an
  // empty stack.
  if (vl.row_count() == 0) return;
  // An end outside this stack opens the range on its side: with 100 rows, a start in row 40 and an
  // end after the stack, rows 40 to 99 are walked.
  const std::uint64_t first = row_in(cx, start, list).value_or(0);
  const std::uint64_t last = row_in(cx, end, list).value_or(vl.row_count() - 1);
  const std::uint32_t list_end = commit::subtree_last(cx.v.nodes, l);
  const auto kept = cx.kept.find(list);
  std::uint64_t built = 0;
  for (std::uint64_t r = first; r <= last && !c.full(); ++r) {
    const std::string& key = vl.row_keys[r];
    // Rows inside the window are read from their nodes. The row's root is the direct child of the
    // stack whose path is the stack's key, a slash and the row key; its subtree is walked once and
    // the search for the row stops.
    if (r >= vl.start && r < vl.end) {
      const std::string path = list + "/" + key;
      for (std::uint32_t i = l + 1; i <= list_end; ++i) {
        if (cx.v.nodes[i].parent != l || cx.v.nodes[i].key_path != path) continue;
        for (std::uint32_t n = i; n <= list_end && (n == i || descends_from(cx.v, n, i)) && !c.full(); ++n) {
          if (in_scope(cx.v, n, scope)) c.live(n);
        }
        break;
      }
      continue;
    }
    c.forget_live();
    std::vector<RowText> texts;
    std::vector<RowCopyHandler> handlers;
    // Kept texts are found by row key, not by row number, and using them costs nothing against the
    // build limit.
    if (kept != cx.kept.end()) {
      std::ranges::copy_if(kept->second.texts, std::back_inserter(texts),
                           [&](const RowText& t) { return t.row_key == key; });
    }
    if (texts.empty()) {
      // Both limits are tested before a build, so the walk stops with rows still to come and the
      // result is marked cut. A built row counts even when it yields no text, which bounds the
      // work on long runs of textless rows.
      if (built >= kRowBuildLimit || c.size() >= kCopyLimit) return c.mark_cut();
      extract_row(cx, list, r, texts, handlers);
      ++built;
    }
    std::size_t taken = 0;
    for (const RowText& t : texts) {
      c.row_text(t, l, taken);
      if (c.full()) return;
    }
  }
}

}  // namespace

bool append_capped(std::string& text, std::string_view piece, std::optional<char> separator, std::uint64_t limit) {
  if (separator) {
    // A separator that would pass the limit ends the append before the piece is tried.
    if (text.size() + 1 > limit) return true;
    text.push_back(*separator);
  }
  if (text.size() + piece.size() <= limit) {
    // Filling the limit exactly is not yet reported as reached; the next non-empty append reports
    // it.
    text.append(piece);
    return false;
  }
  // The piece is longer than the room left, so `cut` is a valid index into it. The loop steps back
  // over UTF-8 continuation bytes: with 4 bytes of room and three ASCII letters followed by a
  // two-byte character, cut goes from 4 to 3 and the character is left out whole.
  std::size_t cut = limit > text.size() ? limit - text.size() : 0;
  while (cut > 0 && (static_cast<unsigned char>(piece[cut]) & 0xC0) == 0x80) --cut;
  text.append(piece.substr(0, cut));
  return true;
}

std::optional<el::SelectedText> collect(const RowsCx& cx, const window_state::SelectionState& s, std::optional<std::uint32_t> base) {
  const std::optional<Point> a = anchor_point(cx, s);
  const std::optional<Point> f = a ? focus_point(cx, s, a) : std::nullopt;
  if (!a || !f) return std::nullopt;
  const bool backward = is_backward(cx, s);
  // Both ends in one text need neither a scope nor a stack. An empty range gives nothing, and so
  // does an offset past the text's present end, whereas the walk over several texts clips such
  // offsets.
  if (*a == *f) {
    const std::uint64_t lo = std::min(s.anchor_offset, s.focus_offset);
    const std::uint64_t hi = std::max(s.anchor_offset, s.focus_offset);
    if (lo >= hi || point_text(cx, *a).size() < hi) return std::nullopt;
    std::optional<std::string_view> base_path;
    if (base) base_path = cx.v.nodes[*base].key_path;
    el::SelectedPiece p = std::holds_alternative<LivePoint>(*a)
                          ? selection::piece(cx.v, std::get<LivePoint>(*a).node, lo, hi, base.has_value(),
                                             base.value_or(0))
                          : piece_of_row_text(kept_text(cx, std::get<KeptPoint>(*a)), lo, hi, base_path);
    std::string text = p.text;
    return el::SelectedText{.pieces = {std::move(p)}, .text = std::move(text), .backward = backward};
  }
  const End ea{*a, point_order(cx, *a), s.anchor_offset}, ef{*f, point_order(cx, *f), s.focus_offset};
  // Order keys decide the direction here, and each offset stays with its own point. The anchor's
  // scope is then used for the whole collection.
  const End& start = ea.key < ef.key ? ea : ef;
  const End& end = ea.key < ef.key ? ef : ea;
  const std::optional<std::string> scope_key = point_scope(cx, *a);
  if (!scope_key) return std::nullopt;
  Collector c(cx, start, end, *scope_key, base);

  const auto* ks = std::get_if<KeptPoint>(&start.point);
  const auto* ke = std::get_if<KeptPoint>(&end.point);
  // Handled ahead of the node lookups below, so a selection within one kept row can be collected
  // even when its scope has no node.
  if (ks && ke && ks->list == ke->list && kept_text(cx, *ks).row_key == kept_text(cx, *ke).row_key) {
    one_row(cx, c, *ks);
    return c.finish(backward);
  }

  const std::optional<std::uint32_t> scope = find_node(cx.v, *scope_key);
  if (!scope) return std::nullopt;
  const std::optional<std::string> list = choose_list(cx, start, end, *scope);
  const std::optional<std::uint32_t> l = list ? find_node(cx.v, *list) : std::nullopt;
  if (!l || !cx.stacks.contains(*list)) return std::nullopt;

  // Walks from the scope's start rather than the selection's; live() drops what lies before the
  // start or after the end.
  for (std::uint32_t i = *scope + 1; i < *l && !c.full(); ++i) {
    if (descends_from(cx.v, i, *scope) && in_scope(cx.v, i, *scope)) c.live(i);
  }
  if (!c.full()) walk_rows(cx, c, start, end, *list, *l, *scope);
  // Starting after the stack's last node avoids visiting its live rows a second time.
  for (std::uint32_t i = commit::subtree_last(cx.v.nodes, *l) + 1; i < cx.v.nodes.size() && !c.full(); ++i) {
    if (!descends_from(cx.v, i, *scope)) break;
    if (in_scope(cx.v, i, *scope)) c.live(i);
  }
  return c.finish(backward);
}

std::optional<std::string> selection_text(const RowsCx& cx, const window_state::SelectionState& s) {
  std::optional<CopiedText> copied = selection_copy(cx, s);
  if (!copied) return std::nullopt;
  return std::move(copied->text);
}

std::optional<CopiedText> selection_copy(const RowsCx& cx, const window_state::SelectionState& s) {
  const std::optional<Point> a = anchor_point(cx, s);
  const std::optional<Point> f = a ? focus_point(cx, s, a) : std::nullopt;
  if (!a || !f) return std::nullopt;
  const std::optional<std::uint32_t> an = find_node(cx.v, point_key(cx, *a));
  const std::optional<std::uint32_t> fn = find_node(cx.v, point_key(cx, *f));
  std::optional<std::uint32_t> handler;
  if (an && fn) {
    // Climbs from the anchor's node outwards and accepts a handler only if the focus's chain of
    // parents meets the same node, so the innermost common handler wins. If either point's key
    // names no node, no handler is looked for.
    for (std::optional<std::uint32_t> n = an; n && !handler; n = cx.v.nodes[*n].parent) {
      const auto& h = cx.v.nodes[*n].handlers;
      if (!h || !h->on_copy) continue;
      for (std::optional<std::uint32_t> m = fn; m; m = cx.v.nodes[*m].parent) {
        if (*m == *n) handler = n;
      }
    }
  }
  // The handler's node also serves as the base that the pieces' key paths are relative to.
  std::optional<el::SelectedText> collected = collect(cx, s, handler);
  if (!collected) return std::nullopt;
  if (handler) {
    // A handler that returns no value leaves the collected text in use; either way the cut flag is
    // that of the collection.
    if (std::optional<std::string> replaced = cx.v.nodes[*handler].handlers->on_copy(*collected)) {
      return CopiedText{.text = std::move(*replaced), .cut = collected->cut};
    }
  }
  return CopiedText{.text = std::move(collected->text), .cut = collected->cut};
}

}  // namespace kelp::selection::rows
