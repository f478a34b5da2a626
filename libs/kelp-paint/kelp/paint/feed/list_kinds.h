#pragma once
// The few nodes of a window's list that the paint's whole-list questions are about:
// the nodes with handlers, which the observer events visit, and the marked nodes, those
// that stick to an edge of their scroller or whose decoration is a cache root or fades
// its children as groups. Both lists are kept from paint to paint while the list
// stands, and follow a commit through the runs it carried over unchanged, so that a
// frame looks at the nodes its commit made anew instead of reading every node's record.

#include <cstdint>
#include <span>

#include "kelp/commit/flat_list.h"
#include "kelp/runtime/index/kept_nodes.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::paint::feed {

bool has_handlers(const commit::FlatNode& node);
// Sticks to an edge of its scroller, or has a decoration that is a cache root or fades
// its children as groups.
bool marks_paint(const commit::FlatNode& node);

class ListKinds {
 public:
  ListKinds() = default;
  // The spans point into the kept lists' storage, which a move takes along.
  ListKinds(const ListKinds&) = delete;
  ListKinds& operator=(const ListKinds&) = delete;
  ListKinds(ListKinds&&) = default;
  ListKinds& operator=(ListKinds&&) = default;

  // Brings both lists up to date with the window's installed list; the spans stay
  // valid until the next call.
  void update(const window_state::WindowState& window);
  // The positions of the nodes with handlers, ascending.
  std::span<const std::uint32_t> watchers() const { return watchers_; }
  // The positions of the marked nodes, ascending.
  std::span<const std::uint32_t> marked() const { return marked_; }
  // Whether some node of `nodes` (the list of the last update) sticks to an edge.
  bool sticky(std::span<const commit::FlatNode> nodes) const;

 private:
  runtime::KeptNodes watching_{has_handlers};
  runtime::KeptNodes marking_{marks_paint};
  std::span<const std::uint32_t> watchers_;
  std::span<const std::uint32_t> marked_;
};

}  // namespace kelp::paint::feed
