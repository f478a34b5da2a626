#pragma once
// The links of a text: byte ranges of its text that each name a target. A
// link is known everywhere by its index in the text's list of links. These
// answer where a node's links lie on screen (one rectangle per laid-out line
// of each link), which link lies under a window point, which link paint shows
// hovered, pressed or focused, and run the text's link handler for one link.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/input/hit.h"
#include "kelp/paint/link_paint_state.h"
#include "kelp/runtime/tx.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::input::links {

// One line of one link, in window points (x0, y0, x1, y1).
struct LinkRect {
  std::uint64_t link = 0;
  commit::Rect rect;
  bool operator==(const LinkRect&) const = default;
};

// The node's rectangle as last drawn, or its layout rectangle when it was not drawn.
commit::Rect node_rect(const input::HitView& v, std::uint32_t node);

// The part of the node's drawn rectangle inside its clip, in window points; none
// when the clip hides it wholly. A node the last paint did not draw (or drew
// with no clip table for every node) answers its unclipped layout rectangle.
std::optional<commit::Rect> visible_rect(const input::HitView& v, std::uint32_t node);

// The lines of every link of the node's text placed in `rect`, ordered by link
// and, within a link, line by line; `text_scale` is the zoom the text is drawn
// at, `window_scale` the device pixels per point. Empty without a text, a
// layout or links. Given `within`, only the links with a line that may meet its rows are
// worked out: a long text's links off those rows are left out.
std::vector<LinkRect> link_rects(const commit::FlatNode& n, float text_scale, float window_scale,
                                 const commit::Rect& rect, const std::optional<commit::Rect>& within = std::nullopt);
// The same for node `node` of a window, at the zoom its text was last drawn at.
std::vector<LinkRect> link_rects(const input::HitView& v, std::uint32_t node, const commit::Rect& rect);

// The zoom the node's text was last drawn at; 1 for a node the last paint did not reach.
float drawn_text_scale(const input::HitView& v, std::uint32_t node);

// The link under a window point; where lines overlap the lower index wins.
std::optional<std::uint32_t> link_at(const input::HitView& v, std::uint32_t node, el::Point p);

// The smallest rectangle holding every line of one link; none when it has no line.
std::optional<commit::Rect> span_bounds(std::span<const LinkRect> rects, std::uint64_t link);

// Which of the node's links show hovered, pressed and focused.
paint::LinkPaintState link_paint_state(const window_state::WindowState& rt, std::uint32_t node);

// Runs the text's `on_link` handler of the live text at `key` for link `link`
// with the link's target, logging the action first while tracing is on; true
// when a handler ran.
bool fire_on_link(window_state::WindowState& rt, std::string_view key, std::uint64_t link, runtime::Tx& tx);
// The same with the text's `on_link_secondary` handler, which also receives the
// window point `p` its context menu is asked for at.
bool fire_on_link_secondary(window_state::WindowState& rt, std::string_view key, std::uint64_t link, runtime::Tx& tx,
                            el::Point p);

// Activates the keyboard-focused link of the node's text; false when none of its links has focus.
bool activate_focused_link(window_state::WindowState& rt, std::uint32_t node, runtime::Tx& tx);

}  // namespace kelp::input::links
