#pragma once
// What lies between the two ends of a selection, as one value: the selectable
// texts between them and, where the selection runs through a virtual stack,
// the keys of the stack's rows it passes (the rows' own texts are guarded by
// their row values). A value that differs after a commit means the content
// between the ends changed, which ends the selection.

#include <cstdint>
#include <optional>
#include <string>

#include "kelp/selection/rows/points.h"

namespace kelp::selection::rows {

// The rows first..last (first <= last) of the stack at `list` that a selection passes.
struct Span {
  std::string list;
  std::uint64_t first = 0, last = 0;
  bool operator==(const Span&) const = default;
};

// The stack and its rows that the selection from `p` to `q` passes through:
// from a text before a stack to one of its rows, from a row to a text after
// it, between two rows of one stack, or over the whole stack between texts
// before and after it. None within one row, and between rows of two stacks.
std::optional<Span> list_span(const RowsCx& cx, const Point& p, const Point& q);

// 0 for a point with no scope and for one point; otherwise a hash of the
// (key path, text) pairs of the selectable texts strictly between the ends in
// the anchor's scope (a span's stack skipped), followed, for a span, by the
// number of its rows and their keys.
std::uint64_t content_hash(const RowsCx& cx, const Point& a, const Point& f);

}  // namespace kelp::selection::rows
