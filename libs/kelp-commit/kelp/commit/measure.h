#pragma once
// The measure pass of a view step: every virtual stack becomes an ordinary
// stack holding only the rows of its window, with the rows left out stood in
// for by padding; and the read-back after layout that records the rows'
// laid-out sizes and tells whether some window no longer covers its viewport.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/commit/view_cx.h"
#include "kelp/el/visual.h"

namespace kelp::commit::measure {

inline constexpr const char* kNotInViewport = "virtual stack must be the direct child of a scroll viewport";
inline constexpr const char* kPaddingNotPoints = "virtual stack padding must be in points";
inline constexpr const char* kRowsNeedKeys = "virtual rows require stable keys";

// What a parent hands down to a child.
struct MeasureParent {
  std::string_view path;
  el::ScrollKind scroll = el::ScrollKind::None;
  float extent = 0;  // along the stack axis; not finite when unbounded
  // Key path of the nearest enclosing selection scope, the parent counted.
  std::optional<std::string_view> scope;
};

struct MeasureArgs {
  bool pin = false;       // the commit asks stick-to-end viewports to follow their end
  bool all_rows = false;  // every row is built: the view step's last resort
  // The frame's handlers ran: a list that only changed order may have been
  // reordered on purpose, and its visible row is kept in place.
  bool handlers_ran = false;
};

// Walks the subtrees that hold a virtual stack and expands each stack.
void expand(ViewCx& cx, el::El& element, std::string_view parent_path, std::uint64_t index,
            const MeasureParent& parent, float available, const MeasureArgs& args, bool hidden);

// The row keys of a stack whose children are its rows.
std::vector<std::string> virtual_row_keys(const el::El& stack);

// Whether a stack whose keys changed keeps the row at its scroll position in
// place (the scroll offset follows that row). A list of the same rows in
// another order keeps it only when the frame's handlers or a pin asked for
// the change, and not while one of its rows was drawn shifted from its
// place (being dragged); any other change keeps it. A stack that follows
// its end never does.
bool keeps_visible_row(const ViewCx& cx, const VirtualStackState& state, const std::vector<std::string>& keys,
                       std::string_view path, const MeasureArgs& args, bool follows_end);

// Renames repeated row keys to "key#dupN" and reports each rename.
void dedupe_row_keys(ViewCx& cx, std::vector<std::string>& keys, std::string_view stack_path);

// After layout: records row sizes and viewport geometry; true when some
// stack's window no longer covers its viewport.
bool update_virtual_stacks(ScrollStates& scroll_states, VirtualStacks& stacks, const FlatList& list, bool pin);

}  // namespace kelp::commit::measure
