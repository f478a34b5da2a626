#pragma once
// Files dragged over the window from another application: the element they
// would land on, the hover and move notifications while they are dragged,
// and their delivery. The host side records the drag and queues drop events;
// the dispatch side tells the elements.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelp/el/handlers.h"
#include "kelp/window_state/drop_state.h"
#include "kelp/runtime/events/input_event.h"
#include "kelp/runtime/tx.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::input::drop {

using Paths = std::vector<std::string>;

struct DropTarget {
  Paths accepted;
  Paths rejected;
  std::uint32_t node = 0;
};

std::pair<Paths, Paths> split_paths(const el::DropHandlers& h, const Paths& paths);
std::optional<DropTarget> target_of_node(const window_state::WindowState& rt, std::uint32_t node, const Paths& paths);
std::optional<DropTarget> resolve_target(const window_state::WindowState& rt, std::optional<std::uint32_t> start,
                                         std::optional<std::uint32_t> fallback, const Paths& paths);
std::optional<DropTarget> target_at(const window_state::WindowState& rt, const Paths& paths, std::optional<el::Point> p);
std::optional<window_state::DropTargetKey> target_key(const window_state::WindowState& rt, const Paths& paths, std::optional<el::Point> p);

// Host side.
void hover_enter(window_state::WindowState& rt, Paths paths, std::optional<el::Point> p);
bool hover_move(window_state::WindowState& rt, std::optional<el::Point> p);
void drop_files(window_state::WindowState& rt, Paths paths, std::optional<el::Point> p);
bool hover_clear(window_state::WindowState& rt);

// Dispatch side.
bool update_hover(window_state::WindowState& rt, std::optional<window_state::DropTargetKey> next, std::optional<el::Point> p,
                  runtime::Tx& tx);
bool move_trace(window_state::WindowState& rt, const Paths& paths, std::optional<el::Point> p, runtime::Tx& tx);
// The dispatch's route of a drop event.
bool route(window_state::WindowState& rt, runtime::InputEvent& e, runtime::Tx& tx);

}  // namespace kelp::input::drop
