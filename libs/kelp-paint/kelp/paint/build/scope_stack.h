#pragma once
// The layer scopes open during the walk, innermost last. A scope is a stretch of the
// instance list drawn into a layer of its own: it starts with a kind-8 composite and is
// closed by `draw::end_layer_scope` once the walk leaves its owner's subtree.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/draw/display_list.h"

namespace kelp::paint::build {

struct LayerScopeEntry {
  std::uint64_t owner = 0;      // flat index of the node that opened the scope
  std::uint64_t composite = 0;  // index of its kind-8 instance
  std::uint64_t surfaces = 0;   // surface records when it opened
  bool cached = false;          // a cached layer, closed by the cache instead
};

// The instance stream one build writes: instances, surface records and, while GPU
// springs are on, one spring id per instance.
struct Stream {
  draw::DisplayList& list;
  std::vector<std::uint32_t>& spring_ids;
};

class LayerScopeStack {
 public:
  // Takes over `storage` (emptied, capacity kept) for one build.
  explicit LayerScopeStack(std::vector<LayerScopeEntry>& storage) : entries_(storage) { entries_.clear(); }

  void push(const LayerScopeEntry& entry) { entries_.push_back(entry); }
  // The innermost scope becomes a cached layer, closed by `close_cached`.
  void mark_top_cached() { entries_.back().cached = true; }
  std::function<void(const LayerScopeEntry&, Stream&)> close_cached;
  bool empty() const { return entries_.empty(); }
  std::span<const LayerScopeEntry> entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }

  // Closes the innermost scope.
  void close_top(Stream& out);
  // Closes every scope, innermost first.
  void close_all(Stream& out);
  // At the entry of node `index`: closes every scope whose owner is not an ancestor of
  // the node (all of them for a root), innermost first; with `close_everything`
  // (flying and top-layer nodes) the whole stack.
  void close_for_entry(Stream& out, std::span<const commit::FlatNode> nodes, std::size_t index,
                       bool close_everything);
  // The same for a walk that visits every node in flat order, entering node `index`
  // right after node `index - 1`: without a walk up the node's ancestors.
  void close_for_next(Stream& out, std::span<const commit::FlatNode> nodes, std::size_t index, bool close_everything) {
    if (entries_.empty()) return;  // as most nodes find it: nothing to close
    close_open_for_next(out, nodes, index, close_everything);
  }

 private:
  void close_open_for_next(Stream& out, std::span<const commit::FlatNode> nodes, std::size_t index,
                           bool close_everything);

  std::vector<LayerScopeEntry>& entries_;
};

}  // namespace kelp::paint::build
