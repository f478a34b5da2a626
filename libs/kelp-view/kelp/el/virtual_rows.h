#pragma once
// The rows of a virtual stack, built on demand. The commit asks for row keys
// and builds the rows of the visible window at many later commits, long after
// the view that declared the stack has returned, so the two callables take the
// window's state from the runtime at each call (as handlers do) instead of
// capturing it.

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "base/fatal.h"
#include "kelp/el/states.h"
#include "kelp/el/type_id.h"

namespace kelp::el {

class El;

inline constexpr const char* kVirtualRowsStateMismatch =
    "virtual rows registered for a different state type than the window's";

// Shared by the stack element until the commit takes it.
struct VirtualRows {
  // The key of the row at an index.
  std::move_only_function<std::string(const HandlerStates&, std::uint64_t) const> row_key_fn;
  // The element of the row at an index.
  std::move_only_function<El(const HandlerStates&, std::uint64_t) const> row_view_fn;
  // Indices run from 0 to row_count - 1.
  std::uint64_t row_count = 0;
};

namespace virtual_rows {

// The state of type S for one call: the primary when it has S's identity,
// else the secondary, which must then exist and have it.
template <class S>
S& state_for(const HandlerStates& states) {
  if (states.primary.type_id() == type_id_of<S>()) return states.primary.as<S>();
  if (!states.secondary || states.secondary->type_id() != type_id_of<S>()) base::fatal(kVirtualRowsStateMismatch);
  return states.secondary->as<S>();
}

// A record from callables typed over the view's state, e.g.
// `[](const Feed& f, std::uint64_t i) { return f.rows[i].id; }` and
// `[](const Feed& f, std::uint64_t i) { return row_view(f.rows[i]); }`.
template <class KeyFn, class ViewFn>
VirtualRows make(KeyFn key_fn, ViewFn view_fn, std::uint64_t row_count) {
  using S = states::state_of<KeyFn>;
  static_assert(std::is_same_v<std::remove_cvref_t<S>, std::remove_cvref_t<states::state_of<ViewFn>>>,
                "the row-key and row-view callables of one stack take the same state type");
  VirtualRows rows;
  rows.row_key_fn = [f = std::move(key_fn)](const HandlerStates& states, std::uint64_t index) -> std::string {
    return std::string(std::invoke(f, state_for<S>(states), index));
  };
  rows.row_view_fn = [f = std::move(view_fn)](const HandlerStates& states, std::uint64_t index)
      -> std::invoke_result_t<const ViewFn&, S&, std::uint64_t> { return std::invoke(f, state_for<S>(states), index); };
  rows.row_count = row_count;
  return rows;
}

}  // namespace virtual_rows

}  // namespace kelp::el
