#pragma once
// The runtime's record of one virtual stack, kept across commits under the
// stack's key path. The commit adds its own fields (row builder, built row
// elements, caches) beside the list when it is built.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "kelp/el/el_fwd.h"
#include "kelp/el/rc.h"
#include "kelp/runtime/virtual/list.h"

namespace kelp::el {
struct VirtualRows;  // kelp/el/virtual_rows.h
}  // namespace kelp::el

namespace kelp::runtime::virtual_list {

struct VirtualStackState {
  std::string key_path;
  VirtualList list;
  // The row builder of a `.virtual_rows(..)` stack; absent when the stack's
  // children are its rows.
  el::Rc<el::VirtualRows> builder;
  // The rows version the builder's keys were last read under.
  std::optional<std::uint64_t> revision;
  // Keys of the rows the last apply installed; taken by the next measure.
  KeySet window_keys;
  // Children of a `.virtualize(..)` stack outside its window, by row index.
  std::map<std::uint64_t, el::El> parked;
  std::optional<std::string> focused_row_key;
  // Key path of the selection scope that holds the rows, as the last view step found
  // it: rows built without the view (a remount) are recorded for the selection in it.
  std::optional<std::string> selection_scope;
  // The stack or an ancestor is hidden.
  bool hidden = false;
};

// Stacks by key path, in key order so every walk over them is reproducible.
using VirtualStacks = std::map<std::string, VirtualStackState, std::less<>>;

}  // namespace kelp::runtime::virtual_list
