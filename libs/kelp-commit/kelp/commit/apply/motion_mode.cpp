/*
 * Finds secrets that were shown in the old list and are hidden in the new one, and derives from
 * such facts how a commit treats motion. Nodes are matched by id across the two lists, while the
 * marks are indexed by position in the new list.
 */
#include "kelp/commit/apply/motion_mode.h"

#include <unordered_set>

#include "kelp/commit/apply/carried_gaps.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/edit_field.h"
#include "kelp/el/text_body.h"

namespace kelp::commit::apply {
namespace {

// An edit field decides alone when there is one; the text is then not consulted.
bool revealed(const FlatNode& n) {
  if (n.edit) return n.edit->state.secure && n.edit->state.revealed;
  return n.text && n.text->secure && n.text->revealed;
}

// The element layer has no per-character mask option yet, so every hidden
// field shows the fixed bullets and counts as hiding its length.
bool hidden(const FlatNode& n) {
  if (n.edit) return n.edit->state.secure && !n.edit->state.revealed;
  return n.text && n.text->secure && !n.text->revealed;
}

}  // namespace

bool secret_hiding_marks(const FlatList& old_nodes, const FlatList& new_nodes, std::span<const SpliceRun> carried,
                         std::vector<std::uint8_t>& marks) {
  marks.clear();
  std::unordered_set<NodeId> shown;
  for_each_gap(
      carried, old_nodes.size(), [](const SpliceRun& r) { return r.moved; },
      [&](std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j)
          if (revealed(old_nodes[j])) shown.insert(old_nodes[j].id);
        return true;
      });
  if (shown.empty() || new_nodes.empty()) return false;
  marks.assign(new_nodes.size(), 0);
  bool any = false;
  for (std::size_t i = 0; i < new_nodes.size(); ++i)
    if (shown.contains(new_nodes[i].id) && hidden(new_nodes[i])) marks[i] = 1, any = true;
  // Marks are either empty or as long as the new list; a false result always leaves them empty.
  if (!any) {
    marks.clear();
    return false;
  }
  for (std::size_t i = 0; i < new_nodes.size(); ++i) {
    if (marks[i] != 1) continue;
    // Ancestors are marked too: with parents 2 to 1 to 0, marks {0, 0, 1} become {1, 1, 1}. The
    // walk can stop at a marked ancestor, since that one's own walk covers the rest.
    for (auto p = new_nodes[i].parent; p; p = new_nodes.at(*p).parent) {
      if (marks.at(*p) == 1) break;
      marks[*p] = 1;
    }
  }
  return true;
}

// An instant transaction that also hides a secret gives instant and instant_cause, but not
// instant_commit.
MotionMode motion_mode(bool first_apply, bool tx_instant, bool tx_reset, bool secret_hidden) {
  return {.instant = first_apply || tx_instant || secret_hidden,
          .reset = first_apply || tx_reset,
          .instant_cause = !first_apply && tx_instant,
          .instant_commit = !first_apply && tx_instant && !secret_hidden && !tx_reset};
}

}  // namespace kelp::commit::apply
