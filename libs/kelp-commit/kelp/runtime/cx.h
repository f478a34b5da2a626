#pragma once
// The context a view call receives: the window values it reads and the
// results it writes. A call that runs another view inside its own (the
// playground running a story's view) forks a child context, lets the nested
// call fill it and joins it back; only the view output, the two result fields,
// the sticky flag and new layout reads come back to the parent.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kelp/el/handler_args.h"
#include "kelp/el/shared_fn.h"
#include "kelp/runtime/reads/layout_read.h"

namespace kelp::runtime {

// The layout reads of a view run, behind a borrow flag: free, shared by
// readers, or held by one writer. Misuse stops the program.
class ReadList {
 public:
  ReadList() = default;
  ReadList(const ReadList&) = delete;
  ReadList& operator=(const ReadList&) = delete;

  // A copy of the reads (a shared borrow for the copy).
  std::vector<LayoutRead> copy() const;
  // Appends each read unless an equal one is present (a write borrow).
  void merge(const std::vector<LayoutRead>& reads);
  void push(LayoutRead read) { merge({std::move(read)}); }
  std::size_t size() const { return reads_.size(); }
  // Empties the list (a write borrow), keeping its storage for the next run's reads.
  void clear();

  // Holds the list for writing while alive (for the code that edits it in place).
  class WriteBorrow;
  WriteBorrow borrow_mut();

 private:
  friend class Cx;
  std::vector<LayoutRead> reads_;
  mutable std::int32_t borrows_ = 0;  // > 0 readers, -1 one writer
};

class ReadList::WriteBorrow {
 public:
  explicit WriteBorrow(ReadList& r);
  ~WriteBorrow() { reads_.borrows_ = 0; }
  WriteBorrow(const WriteBorrow&) = delete;
  WriteBorrow& operator=(const WriteBorrow&) = delete;
  std::vector<LayoutRead>& operator*() { return reads_.reads_; }

 private:
  ReadList& reads_;
};

// What a view run produces, moved as one block.
struct ViewOutput {
  std::vector<std::string> keys;  // key paths the run reported to the commit
  bool operator==(const ViewOutput&) const = default;
};

struct StagedKey {
  std::string key;
  std::array<std::uint64_t, 2> value{};
};

// Window settings the view reads; a nested caller may change the child's.
struct WindowValues {
  std::array<std::uint8_t, 3> settings{1, 0, 1};
  std::uint64_t runtime_id = 0;
  float size = 0.0f;
  std::uint8_t setting = 0;
  bool operator==(const WindowValues&) const = default;
};

// The one empty list of selection rectangles every context starts with: a context is
// made for every view run, and a list of its own cost it a heap block.
const SelectionRects& no_selection_rects();

class Cx {
 public:
  Cx() = default;
  // A context whose reads go to `reads`, emptied; none: a list of its own.
  explicit Cx(std::unique_ptr<ReadList> reads);
  Cx(Cx&&) noexcept = default;
  Cx& operator=(Cx&&) noexcept = default;

  // A child context for a nested view call: a copy of every field, its own
  // copy of the layout reads, its own borrow flag.
  static Cx fork(const Cx& parent);
  // Takes the child's output, result fields and sticky flag, and merges its
  // layout reads into the parent's.
  static void join(Cx& parent, Cx child);

  // The context of the view run in progress on this thread, which the commit publishes
  // while the view function runs (views take only the state): none outside a view run.
  static Cx* current();
  // Publishes a context for its own lifetime; the previous one comes back after.
  class Publish;

  // The rectangle of the element at `key` as the previous pass answered it (none when
  // it answered none), registering the read so that a changed answer runs the view again.
  Answer read_rect(std::string_view key, ReadCompare compare = Tolerance{}, std::uint64_t tag = 0);

  ViewOutput output;
  std::optional<StagedKey> staged;
  WindowValues window;
  std::unordered_map<std::string, std::uint64_t> map;
  std::shared_ptr<const void> shared;
  std::uint64_t shared_word = 0;
  WindowValues second;
  std::unique_ptr<ReadList> reads = std::make_unique<ReadList>();
  // The runtime's layout-read answers and selection rectangles when the context was made.
  AnswerMap answers;
  SelectionRects selection_rects = no_selection_rects();
  float result_float = 0.0f;
  std::uint8_t result_byte = 0;
  bool sticky = false;
};

class Cx::Publish {
 public:
  explicit Publish(Cx& cx);
  ~Publish();
  Publish(const Publish&) = delete;
  Publish& operator=(const Publish&) = delete;

 private:
  Cx* previous_;
};

}  // namespace kelp::runtime
