#pragma once
// Which of the three roads a commit takes, cheapest first: the retained tree
// laid out again without the view, a remount of the virtual stacks whose row
// windows moved, or the full view step.

#include <cstdint>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/flatten.h"
#include "kelp/runtime/virtual/stack_state.h"

namespace kelp::commit {

enum class Road : std::uint8_t { Relayout, Remount, Full };

struct RoadFacts {
  bool relayout_asked = false;   // a layout input outside the view changed
  bool answers_changed = false;  // layout reads answer differently now
  bool tx_reset = false;
  bool partial_ok = false;  // nothing changed the application state
  bool scale_unchanged = false;
  // What the view's builders read of the window (its appearance, scale, colour
  // blending and scroll bars) is what the retained tree was built under; false
  // before the first tree.
  bool environment_unchanged = false;
  bool playground = false;
  bool store_matches = false;  // the layout store holds one node per retained node
  bool nodes_relayout_ok = false;  // no fill, anchor or image aspect
  bool nodes_remount_ok = false;   // the same, and no live or secure text
  bool list_empty = true;
  bool has_stacks = false;
  bool stacks_qualify = false;  // every stack can be remounted
  bool stacks_nested = false;
};

Road choose_road(const RoadFacts& f);

// Whether the road the facts `f` lead to can hang on the facts about the nodes
// (`nodes_relayout_ok`, `nodes_remount_ok`), which look at every node; when not,
// every value of them leads to the full road.
bool node_facts_matter(const RoadFacts& f);

// Per-node tests of the partial roads over the retained list.
bool nodes_allow_relayout(const FlatList& nodes);
bool nodes_allow_remount(const FlatList& nodes);

// Some stack's key path continues another's after a "/".
bool stacks_nested(const runtime::virtual_list::VirtualStacks& stacks);

// Every stack has a row builder covering its keys, and its stack and viewport
// resolve to retained nodes of the right kind.
bool stacks_qualify(const runtime::virtual_list::VirtualStacks& stacks, const FlatList& nodes, const PathMap& paths,
                    const IdMap& ids);

}  // namespace kelp::commit
