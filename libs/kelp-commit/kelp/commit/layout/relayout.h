#pragma once
// The layout phase of a commit: the whole tree laid out in the window by the layout
// engine, the two rules that need a first layout (aspect-fitted boxes, anchored boxes
// that fit beside their anchor on neither side), the rectangles written into the flat
// nodes, and every text laid out at its final content width.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/layout/aspect_fit.h"
#include "kelp/commit/layout/write_back.h"
#include "kelp/text/text_cx.h"
#include "kelp_layout/store.h"

namespace kelp::commit::relayout {

using kelp_layout::store::LayoutStore;

// What the phase reads of the window.
struct Window {
  float scale = 1;  // device pixels per point
  float width = 0, height = 0;  // points
  // The root is laid out for its natural height instead of the window's.
  bool height_from_content = false;
};

struct Inputs {
  Window window;
  text::TextCx& text;
  IdTables ids;
  // The window's scroll states, which anchored boxes are placed through; none: they are
  // placed against their anchors as laid out.
  const ScrollStates* scroll_states = nullptr;
  // Receives the flat node count before the write-back.
  std::uint64_t* layout_node_count = nullptr;
};

struct Laid {
  LayoutStore store;
  FlatList nodes;
};

// The whole phase; `root` is the root's layout slot.
Laid run(Inputs& in, LayoutStore store, std::uint32_t root, FlatList nodes);

// Steps, in the order `run` takes them.
// Marks a node's layout record dirty with a new style and clears the caches above it
// up to the first ancestor whose cache is already empty.
void restyle(LayoutStore& store, std::span<const FlatNode> nodes, std::uint32_t flat, Style style);
// The nodes that the two rules after the first layout read, in list order: those with
// an aspect fit, and the anchored ones (the root aside) limited to the room beside their
// anchor; and every anchored one (the root aside), which the write-back places. Found in
// one pass: few nodes have a visual record, so the rules and the placement visit only these.
struct RuleNodes {
  std::vector<std::uint32_t> aspect_fitted;
  std::vector<std::uint32_t> size_limited;
  std::vector<std::uint32_t> anchored;
};
RuleNodes rule_nodes(std::span<const FlatNode> nodes);
// Gives every aspect-fitted node of `fitted` its box; true when one changed.
bool fit_aspects(LayoutStore& store, std::span<const FlatNode> nodes, std::span<const std::uint32_t> fitted);
// Limits the anchored boxes of `limited` that fit beside their anchor on neither side;
// true when one changed.
bool limit_anchored(const Inputs& in, LayoutStore& store, std::span<const FlatNode> nodes,
                    std::span<const std::uint32_t> limited);
// Lays every text of `texts` (the write-back's notes of the final layout) out at its
// content width; a node that holds the layout of its body at that width, scale and
// layout epoch keeps it. The write-back does the same on its way when the layout it
// places is final.
void lay_texts(const Inputs& in, std::span<const TextWidth> texts, std::span<FlatNode> nodes);

}  // namespace kelp::commit::relayout
