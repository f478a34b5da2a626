/*
 * Gives a view run its context and guards the layout reads it collects with a borrow counter. A
 * nested run goes through fork, which copies the parent's fields, and join, which moves the
 * results back and merges the reads. Publish makes a context reachable through current on the same
 * thread; its scopes must end in reverse order, since each restores the pointer it replaced.
 */
#include "kelp/runtime/cx.h"

#include <algorithm>
#include <memory>
#include <vector>
#include <utility>

#include "base/fatal.h"

namespace kelp::runtime {

std::vector<LayoutRead> ReadList::copy() const {
  if (borrows_ < 0) base::fatal("already mutably borrowed");
  ++borrows_;
  std::vector<LayoutRead> out = reads_;
  --borrows_;
  return out;
}

ReadList::WriteBorrow::WriteBorrow(ReadList& r) : reads_(r) {
  // Any count but zero refuses the borrow, so a second writer stops the program just as a reader
  // does.
  if (reads_.borrows_ != 0) base::fatal("already borrowed");
  reads_.borrows_ = -1;
}

ReadList::WriteBorrow ReadList::borrow_mut() { return WriteBorrow(*this); }

void ReadList::merge(const std::vector<LayoutRead>& reads) {
  WriteBorrow held(*this);
  std::vector<LayoutRead>& list = *held;
  for (const LayoutRead& r : reads) {
    // The search also covers reads appended earlier in this call, so duplicates within the
    // argument collapse as well.
    if (std::none_of(list.begin(), list.end(), [&](const LayoutRead& have) { return have.same(r); })) list.push_back(r);
  }
}

void ReadList::clear() {
  WriteBorrow held(*this);
  (*held).clear();
}

const SelectionRects& no_selection_rects() {
  static const SelectionRects none = std::make_shared<const std::vector<el::Rect>>();
  return none;
}

namespace {
Cx*& published() {
  thread_local Cx* cx = nullptr;
  return cx;
}
}  // namespace

Cx* Cx::current() { return published(); }

Cx::Cx(std::unique_ptr<ReadList> given) : reads(given ? std::move(given) : std::make_unique<ReadList>()) {
  reads->clear();
}

Cx::Publish::Publish(Cx& cx) : previous_(std::exchange(published(), &cx)) {}

Cx::Publish::~Publish() { published() = previous_; }

Cx Cx::fork(const Cx& parent) {
  Cx child;
  child.output = parent.output;
  child.staged = parent.staged;
  child.window = parent.window;
  child.map = parent.map;
  child.shared = parent.shared;
  child.shared_word = parent.shared_word;
  child.second = parent.second;
  // Only the reads are copied; the child's own borrow counter stays at zero.
  child.reads->reads_ = parent.reads->copy();
  child.answers = parent.answers;
  child.selection_rects = parent.selection_rects;
  child.result_float = parent.result_float;
  child.result_byte = parent.result_byte;
  child.sticky = parent.sticky;
  return child;
}

Answer Cx::read_rect(std::string_view key, ReadCompare compare, std::uint64_t tag) {
  {
    ReadList::WriteBorrow held(*reads);
    LayoutRead::merge(*held, key, std::move(compare), tag);
  }
  // The read is handed to the list before this lookup, whether or not the key has an answer.
  const auto found = answers.find(key);
  return found == answers.end() ? std::nullopt : found->second;
}

void Cx::join(Cx& parent, Cx child) {
  // fork gave the child the parent's values, so a child that leaves these two fields alone hands
  // back what the parent had at the fork.
  parent.result_byte = child.result_byte;
  parent.result_float = child.result_float;
  parent.output = std::move(child.output);
  parent.sticky = parent.sticky || child.sticky;
  parent.reads->merge(child.reads->reads_);
}

}  // namespace kelp::runtime
