#pragma once
// What a window keeps of its commits between frames: the current flat list
// and its lookup maps, the id counter, the layout store and the memo
// placements.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/flatten.h"
#include "kelp/commit/memo_placements.h"
#include "kelp_layout/store.h"

namespace kelp::commit::memo {
class MemoTable;
}  // namespace kelp::commit::memo

namespace kelp::commit {

struct Retained {
  Retained();
  ~Retained();
  Retained(Retained&&);
  Retained& operator=(Retained&&);

  FlatList list;
  // The storage of the list before the current one, emptied: the next flatten fills it
  // instead of taking a new block for every commit.
  FlatList spare;
  // The key path buffer of the flatten, kept with its storage from commit to commit.
  std::string path;
  // The child list of the last root flattened, emptied: the next window root takes its
  // storage over rather than a new block.
  std::vector<el::El> root_children;
  PathMap path_map;
  IdMap id_map;
  NodeId next_id = 1;
  kelp_layout::store::LayoutStore store;
  // With the memo placements. Behind a pointer: the sources that read it
  // include the table, the others that include this header do not.
  std::unique_ptr<memo::MemoTable> memo_table;
  // The window's picture sizes, which painting fills; none: image boxes take no ratio.
  pixels::ImageSizes* image_sizes = nullptr;
};

// What one flatten of a commit produced besides its list.
struct Flattened {
  FlatList list;
  std::vector<MemoPlacement> placements;
  std::vector<SpliceRun> runs;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
};

// Flattens the window root into a fresh list against the retained one: the
// store is reset for the commit, and afterwards the layout records no node
// claimed are released. Memoised subtrees placed under another
// `view_environment` (the environment key of the run that built the tree)
// are flattened again.
Flattened flatten_root(Retained& retained, el::El root, float scale, const std::optional<el::Color>& foreground,
                       std::uint64_t view_environment = 0);

// Installs a flattened list as the window's current one: the id map is
// rebuilt and the memo placements entered. `produced` is how many leading
// nodes the view's tree made (absent: all of them); the apply appends the
// leaving ghosts after them, and the next commit must never match those by
// position.
// `same_ids` tells that the caller saw the new list hold the ids of the list it replaces,
// index for index and no more: the map, which matched that list, is kept without a
// look-up per node.
void install(Retained& retained, Flattened flattened, std::optional<std::size_t> produced = std::nullopt,
             bool same_ids = false);

}  // namespace kelp::commit
