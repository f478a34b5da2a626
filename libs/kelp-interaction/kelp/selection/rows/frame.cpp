#include "kelp/selection/rows/frame.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <variant>

#include "kelp/commit/flat_node.h"
#include "kelp/input/view.h"
#include "kelp/runtime/tx_requests.h"
#include "kelp/window/visible_rows.h"
#include "kelp/selection/copy_text.h"
#include "kelp/selection/rows/collect.h"
#include "kelp/selection/rows/content_hash.h"
#include "kelp/selection/rows/row_values.h"
#include "kelp/selection/rows/select.h"
#include "kelp/window_state/window_state.h"

namespace kelp::selection::rows {
namespace {

// Runs `f` with the row context of the window; `fallback` without a rows state.
template <class F, class R>
R with_rows(window_state::WindowState& rt, R fallback, F f) {
  RowsState* state = rows_of(rt);
  if (state == nullptr) return fallback;
  const input::HitView v = input::hit_view(rt);
  const RowsCx cx{.v = v, .stacks = rt.virtual_stacks, .states = rt.handler_states(), .kept = state->kept};
  return f(cx);
}

bool listens(const commit::FlatNode& n) { return n.handlers && n.handlers->on_selection_change; }

}  // namespace

RowsState* rows_of(window_state::WindowState& rt) { return rows_of(std::as_const(rt)); }

RowsState* rows_of(const window_state::WindowState& rt) {
  auto* holder = dynamic_cast<RowsHolder*>(rt.services.selection.get());
  return holder ? &holder->rows_state() : nullptr;
}

const runtime::virtual_window::Scrolls* scrolls_of(window_state::WindowState& rt) {
  return rt.services.commit ? rt.services.commit->scroll_states() : nullptr;
}

bool refresh_windows(window_state::WindowState& rt) {
  RowsState* state = rows_of(rt);
  if (state == nullptr) return false;
  static const runtime::virtual_window::Scrolls none;
  const runtime::virtual_window::Scrolls* scrolls = scrolls_of(rt);
  return window::refresh_visible_rows(rt, scrolls ? *scrolls : none, state->windows);
}

void upkeep(window_state::WindowState& rt) {
  RowsState* state = rows_of(rt);
  if (state == nullptr) return;
  const input::HitView v = input::hit_view(rt);
  const RowsCx cx{.v = v, .stacks = rt.virtual_stacks, .states = rt.handler_states(), .kept = state->kept};
  window_state::Selection& sel = rt.selection;
  refresh_endpoints(cx, sel.state);
  // The shared value is collected only for elements that listen to it.
  if (!sel.state.anchor_key || std::ranges::none_of(rt.nodes, listens)) return;
  if (!covers_hidden_rows(cx, sel.state)) return;
  window_state::SelectionKey key = current_key(sel.state, rt.commit_generation);
  if (sel.cache && sel.cache->key == key) return;
  std::optional<el::SelectedText> value = collect(cx, sel.state);
  sel.cache = window_state::Selection::Cached{.key = std::move(key),
                                .value = value ? std::make_shared<const el::SelectedText>(std::move(*value)) : nullptr};
}

bool rows_changed(window_state::WindowState& rt) {
  return with_rows(rt, false, [&](const RowsCx& cx) { return row_changed(cx, rt.selection.state); });
}

bool ends_in_rows(window_state::WindowState& rt) {
  return with_rows(rt, false, [&](const RowsCx& cx) { return covers_hidden_rows(cx, rt.selection.state); });
}

bool content_changed(window_state::WindowState& rt) {
  return with_rows(rt, false, [&](const RowsCx& cx) {
    const window_state::SelectionState& s = rt.selection.state;
    const std::optional<Point> a = anchor_point(cx, s);
    const std::optional<Point> f = a ? focus_point(cx, s, a) : std::nullopt;
    if (!a || !f) return true;
    return s.focus.has_value() && content_hash(cx, *a, *f) != s.content_hash;
  });
}

std::optional<std::string> select_all(window_state::WindowState& rt) {
  return with_rows(rt, std::optional<std::string>(),
                   [&](const RowsCx& cx) { return rows::select_all(cx, rt.selection.state); });
}

bool request_in_rows(window_state::WindowState& rt, const runtime::SelectionRequest& r) {
  using Request = runtime::SelectionRequest;
  return with_rows(rt, false, [&](const RowsCx& cx) {
    if (const auto* range = std::get_if<Request::SelectRange>(&r.what)) {
      return select_range_in_rows(cx, rt.selection.state, range->key, range->start, range->end);
    }
    if (const auto* all = std::get_if<Request::SelectAll>(&r.what)) {
      return select_all_in_rows(cx, rt.selection.state, all->key);
    }
    return false;
  });
}

std::optional<CopiedText> copy_text(window_state::WindowState& rt) {
  return with_rows(rt, std::optional<CopiedText>(),
                   [&](const RowsCx& cx) { return selection_copy(cx, rt.selection.state); });
}

}  // namespace kelp::selection::rows
