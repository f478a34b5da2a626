#pragma once
// Nodes moved from a retained flat list into a new one without copying. The retained
// list keeps a placeholder in each place (its tree position and layout values); a pass
// that is thrown away gives every moved node back whole, exactly as it was.

#include <cstdint>
#include <optional>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/flatten.h"
#include "kelp_layout/store.h"

namespace kelp::commit {

class NodeMoves {
 public:
  NodeMoves(FlatList& previous, FlatList& out)
      : previous_(previous), out_(out), old_to_new_(previous.size(), kelp_layout::store::kNoIndex) {}

  // Moves [first, end) to the end of the new list as one run, parents remapped; what a
  // fresh flatten leaves empty (the text layouts) is left empty. `row_flag`: the run is
  // a row whose root enters quietly when set. `store`: the run's layout records are
  // claimed for the new indexes.
  void move_nodes(std::uint32_t first, std::uint32_t end, std::optional<bool> row_flag,
                  kelp_layout::store::LayoutStore* store);
  // Appends a copy of retained node `k` (parent remapped, no text layout), leaving the
  // retained node in place without its text layout: for nodes with live editing state
  // or secret text, which are never moved.
  void copy_node(std::uint32_t k);
  // The new index of a retained node that was moved.
  std::uint32_t new_index(std::uint32_t old_index) const { return old_to_new_.at(old_index); }
  // Gives every moved node back to the retained list, whole; `laid` is the new list,
  // which is left holding placeholders.
  void restore(FlatList& laid);

  std::vector<SpliceRun>& runs() { return runs_; }

 private:
  struct Kept {
    std::uint32_t old_index = 0;
    std::optional<std::uint32_t> parent;
    Rect rect;
    Frame frame;
    Insets insets;
    Rc<text::ParaLayout> text_layout;
    Rc<TextMade> text_made;
    Rc<el::VisualRecord> visual;
    bool quiet_entry = false;
  };

  FlatList& previous_;
  FlatList& out_;
  std::vector<std::uint32_t> old_to_new_;
  std::vector<Kept> kept_;
  std::vector<SpliceRun> runs_;
};

}  // namespace kelp::commit
