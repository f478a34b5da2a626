#pragma once
// The cheap commit of a frame in which only the row windows of virtual stacks can have
// changed: instead of running the view again, every stack is re-windowed from its
// viewport's scroll offset, only the rows entering a window are built, the rows that
// stay and every other subtree are moved over from the previous flat list, and the
// result is laid out. When that cannot be trusted it gives up and the full view step
// runs instead: `Abandoned` when a new row holds a virtual stack (nothing was touched),
// `Stale` when the laid-out windows still miss their viewports (the previous list is
// given back exactly as it was).

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/flatten.h"
#include "kelp/commit/kept_rows_port.h"
#include "kelp/commit/layout/relayout.h"
#include "kelp/commit/memo_scope.h"
#include "kelp/commit/remount/build_row.h"
#include "kelp/commit/view_cx.h"
#include "kelp/el/el.h"
#include "kelp/runtime/virtual/stack_state.h"

namespace kelp::commit::remount {

using runtime::virtual_list::VirtualStacks;
using runtime::virtual_list::VirtualStackState;

// What the commit driver lends the remount for one call.
struct Context {
  FlatList& previous;
  PathMap& path_map;  // key path -> stable id
  const IdMap& id_map;  // stable id -> index in `previous`
  NodeId& id_counter;
  FlatList& spare;                         // a spent list, kept for its allocation
  kelp_layout::store::LayoutStore& store;  // the window's store slot
  ScrollStates& scroll_states;
  VirtualStacks& stacks;
  std::set<std::string>& left_rows;  // rows that left their window: stack path "/" row key
  el::HandlerStates states;
  std::uint64_t generation = 0;
  relayout::Window window;
  text::TextCx& text;
  std::vector<DuplicateKey>* duplicates = nullptr;  // absent: reported on standard error
  // The focused element's key path; a focused row scrolled out of its window is built
  // for its live edit states only, which are kept here by key path.
  std::optional<std::string> focused_key;
  EditStates* kept_edit_states = nullptr;
  // The rows the text selection keeps outside their windows: such a row is built for
  // its texts, which are recorded afresh. None: the window keeps none.
  KeptRowsPort* selection_rows = nullptr;
  // The window's memo table and view environment: rows are built inside a view scope.
  memo::MemoTable* memo = nullptr;
  ViewEnv env;
  // Where the table's runs are counted and its memos stamped; none: not counted.
  memo::MemoRuns* memo_runs = nullptr;
  // The window's picture sizes, which new rows' image boxes take their ratio from.
  pixels::ImageSizes* image_sizes = nullptr;
};

// One stack's part of the remount, made before any row is built.
struct RemountPlan {
  std::string stack_key_path;
  std::uint32_t stack_index = 0;
  std::uint32_t subtree_end = 0;
  std::uint64_t window_start = 0, window_end = 0;
  float padding_top = 0, padding_bottom = 0;
  // Row key -> its subtree's range in the previous list, for each keyed child.
  std::unordered_map<std::string, std::pair<std::uint32_t, std::uint32_t>> old_rows;
  el::Rc<el::VirtualRows> row_builder;
  // The row that holds the focused element, when it lies outside the new window.
  std::optional<std::uint64_t> focus_row;
  // The rows the selection keeps that lie outside the new window, in the order the
  // selection keeps them, and the selection scope that holds them.
  std::vector<std::uint64_t> selection_rows;
  std::optional<std::string> selection_scope;
  bool hidden = false;
  // Rows built in this commit: (position in the window, element), ascending.
  std::vector<std::pair<std::uint64_t, el::El>> new_rows;
  std::vector<std::uint8_t> row_flags;  // per window position: enters quietly
};

// The laid-out result of a remount that succeeded.
struct Outcome {
  kelp_layout::store::LayoutStore store;
  FlatList nodes;
  std::vector<SpliceRun> runs;  // the nodes moved over from the previous list
  IdMap node_index;             // stable id -> index in `nodes`
  std::uint64_t rows_built = 0;
  std::uint8_t rerun = 0;       // the view scope asks for another run
};
struct Done {
  Outcome outcome;
};
struct Stale {};
struct Abandoned {};
using RemountResult = std::variant<Done, Stale, Abandoned>;

RemountResult remount(Context& cx);

// Steps, in the order `remount` takes them.
// Re-windows one stack from its viewport's scroll offset and makes its plan.
RemountPlan plan_stack(Context& cx, VirtualStackState& state);
// The memo scope keys of the rows that stay in their windows without being built.
std::unordered_set<std::uint64_t> kept_row_scopes(const VirtualStacks& stacks, const std::vector<RemountPlan>& plans);
}  // namespace kelp::commit::remount
