/*
 * Forks a context for nested work and joins its results back, with the list of layout reads
 * guarded by a run-time borrow count. A fork starts with the parent's reads, so the join merges
 * instead of appending.
 */
#include "kelp/runtime/cx.h"

#include <algorithm>

#include "base/fatal.h"

namespace kelp::runtime {

std::vector<LayoutRead> LayoutReads::copy() const {
  if (borrows_ < 0) base::fatal("already mutably borrowed");
  ++borrows_;
  std::vector<LayoutRead> out = reads_;
  --borrows_;
  return out;
}

LayoutReads::WriteBorrow::WriteBorrow(LayoutReads& r) : reads_(r) {
  if (reads_.borrows_ != 0) base::fatal("already borrowed");
  // -1 marks the single writer; positive values count copies in progress.
  reads_.borrows_ = -1;
}

LayoutReads::WriteBorrow LayoutReads::borrow_mut() { return WriteBorrow(*this); }

void LayoutReads::merge(const std::vector<LayoutRead>& reads) {
  WriteBorrow held(*this);
  std::vector<LayoutRead>& list = *held;
  for (const LayoutRead& r : reads) {
    // Checked against the growing list, so repeats within `reads` collapse too: [a, b] merged with
    // [a, c, c] gives [a, b, c].
    if (std::none_of(list.begin(), list.end(), [&](const LayoutRead& have) { return have.same(r); })) list.push_back(r);
  }
}

Cx Cx::fork(const Cx& parent) {
  Cx child;
  child.output = parent.output;
  child.staged = parent.staged;
  child.window = parent.window;
  child.map = parent.map;
  child.shared = parent.shared;
  child.shared_word = parent.shared_word;
  child.second = parent.second;
  child.reads->reads_ = parent.reads->copy();
  child.result_float = parent.result_float;
  child.result_byte = parent.result_byte;
  child.sticky = parent.sticky;
  return child;
}

void Cx::join(Cx& parent, Cx child) {
  parent.result_byte = child.result_byte;
  parent.result_float = child.result_float;
  parent.output = std::move(child.output);
  // The child's results replace the parent's, but a flag the parent already set survives the join.
  parent.sticky = parent.sticky || child.sticky;
  parent.reads->merge(child.reads->reads_);
}

}  // namespace kelp::runtime
