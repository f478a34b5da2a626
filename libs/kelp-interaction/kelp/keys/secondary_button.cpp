// Secondary presses and releases: finding the target, and what a click queues.

#include "kelp/keys/secondary_button.h"

#include "kelp/commit/flat_node.h"
#include "kelp/commit/flat_tree.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/hover/hover.h"
#include "kelp/pointer/pointer.h"
#include "kelp/input/view.h"
#include "kelp/input/node_facts.h"
#include "kelp/popup/queue.h"
#include "kelp/window_state/window_state.h"
#include "kelp/selection/copy_text.h"
#include "kelp/input/links/links.h"
#include "kelp/selection/selectable.h"
#include "kelp/selection/settle.h"
#include "kelp/selection/text_at.h"

namespace kelp::secondary {
namespace {

using input::HitView;
using input::Point;
using runtime::EventKind;

bool has_secondary_handler(const commit::FlatNode& n) {
  return static_cast<bool>(input::handlers_of(n).on_secondary_press);
}

// A title-bar area with nothing of its own to do with the pointer there.
bool bare_titlebar_at(const window_state::WindowState& rt, Point p) {
  const HitView v = input::hit_view(rt);
  const std::optional<std::uint32_t> hit = input::hit::topmost_at(v, p);
  // Where no node is hit, the band height alone decides: with a band of 28, y = 27 counts and y =
  // 28 does not.
  if (!hit) return p.y < rt.input.pointer.titlebar_band_height;
  const commit::FlatNode& n = v.nodes[*hit];
  const el::Handlers& h = input::handlers_of(n);
  const bool handles = h.on_press || h.on_double_press || h.on_drag || h.drag_out;
  return n.pointer_target && !handles && !input::hit::editable_target(v, *hit);
}

// Runs the pointer leave that a release may bring with it. The exchange clears the deferred mark,
// so one deferred leave is not run twice. The viewport is half-open: with a width of 800, x = 799
// is inside and x = 800 is outside.
void leave_if_outside(window_state::WindowState& rt) {
  window_state::PointerState& ptr = rt.input.pointer;
  const bool deferred = std::exchange(ptr.leave_deferred, false);
  const Point p = ptr.pos;
  const bool outside = p.x < 0 || p.y < 0 || p.x >= rt.viewport[0] || p.y >= rt.viewport[1];
  if (deferred || (ptr.inside && outside)) pointer::leave(rt);
}

std::optional<std::uint32_t> on_link(const HitView& v, std::uint32_t node, Point p) {
  const commit::FlatNode& n = v.nodes[node];
  if (!n.text || n.text->links.empty()) return std::nullopt;
  return input::links::link_at(v, node, p);
}

// Selectable text that is no text field.
bool plain_text(const commit::FlatNode& n) { return input::hit::is_selectable_text(n) && !input::node_facts::bound_field(n); }

void queue_at(window_state::WindowState& rt, EventKind kind, std::string key, Point local, Point window) {
  runtime::InputEvent e(kind, std::move(key));
  e.local = local;
  e.point = window;
  rt.events.push(std::move(e));
}

}  // namespace

std::optional<std::string> target_at(const window_state::WindowState& rt, float x, float y) {
  const HitView v = input::hit_view(rt);
  const Point p{x, y};
  const std::optional<std::uint32_t> region = input::hit::region_at(v, p);
  // Plain selectable text is the target unless something above it takes the click.
  std::optional<std::string> text;
  // Walks from the region up through its parents. The nearest plain text is only remembered,
  // because a node above it with a secondary handler takes the click: for a text in a row with
  // such a handler, the row's key path is returned.
  for (std::optional<std::uint32_t> a = region; a; a = v.nodes[*a].parent) {
    // An ineligible node ends the walk, and the text found below it still counts.
    if (!input::hit::eligible(v, *a)) return text;
    const commit::FlatNode& n = v.nodes[*a];
    if (has_secondary_handler(n) || on_link(v, *a, p) || (n.edit && input::node_facts::bound_field(n))) return n.key_path;
    if (!text && plain_text(n)) text = n.key_path;
  }
  return text;
}

void on_secondary_press(window_state::WindowState& rt, float x, float y) {
  window_state::PointerState& ptr = rt.input.pointer;
  const Point p{x, y};
  ptr.pos = p;
  ptr.inside = true;
  pointer::press_begins(rt);
  ptr.secondary_press = target_at(rt, x, y);
  // A press with a target never counts for the title bar, so one click cannot do both.
  rt.secondary_flags = window_state::PressFlags{.titlebar = !ptr.secondary_press && bare_titlebar_at(rt, p)};
  if (!ptr.secondary_press) return;
  const std::optional<std::uint32_t> node = commit::index_of_path(rt.nodes, *ptr.secondary_press);
  // The link under the press is kept so that the release can compare it with the link under the
  // pointer then.
  if (node) rt.secondary_flags.link = on_link(input::hit_view(rt), *node, p);
}

// Does nothing when the id is empty or differs from copy, or when no text was captured; an empty
// optional compares unequal to the id.
void copy_menu_pick(std::optional<std::string> text, std::optional<std::string_view> id, runtime::Tx& tx) {
  if (id == "copy" && text) tx.set_clipboard_text(std::move(*text));
}

namespace {

// Both fired and cancelled end the click; none lets the target's other actions have it.
enum class LinkClick : std::uint8_t { none, fired, cancelled };

// A click that began on a link counts only where it ends on the same link, and
// one that began beside the links does not count on a link.
LinkClick link_click(window_state::WindowState& rt, const HitView& v, std::uint32_t node, std::optional<std::uint32_t> pressed,
                     Point p) {
  const commit::FlatNode& n = v.nodes[node];
  // A press on a link cannot count on a text that has no links at the release.
  if (!n.text || n.text->links.empty()) return pressed ? LinkClick::cancelled : LinkClick::none;
  const std::optional<std::uint32_t> released = input::links::link_at(v, node, p);
  if (!pressed && !released) return LinkClick::none;
  // Empty and set differ too: pressed on link 0 and released beside it, or pressed beside it and
  // released on link 0, both cancel.
  if (pressed != released) return LinkClick::cancelled;
  runtime::InputEvent e(EventKind::link_secondary, n.key_path);
  e.word = *released;
  e.local = input::hit::to_local(v, node, p);
  e.point = p;
  rt.events.push(std::move(e));
  return LinkClick::fired;
}

// The word under the pointer becomes the selection unless the pointer is
// inside the selection already.
void select_word(window_state::WindowState& rt, const HitView& v, std::uint32_t node, Point p) {
  const std::optional<std::uint64_t> offset = selection::offset_at(v, node, p);
  if (!offset) return;
  window_state::SelectionState& s = rt.selection.state;
  for (const selection::SelectedRange& r : selection::selected_ranges({v, s})) {
    // The end is exclusive: with 5 to 9 selected, offset 8 keeps the selection and offset 9 picks
    // a new word.
    if (r.node == node && r.start <= *offset && *offset < r.end) return;
  }
  const std::string_view text = selection::node_text(v, node);
  const window_state::ByteRange word = selection::word_bounds(text, *offset, window_state::Granularity::word);
  s.anchor_key = v.nodes[node].key_path;
  s.anchor_text = std::string(text);
  s.focus.reset();
  // The anchor range and the two offsets describe the same word, as positions in the text of this
  // one node.
  s.anchor_range = word;
  s.anchor_offset = word.start;
  s.focus_offset = word.end;
  s.dragging = false;
  selection::settle(v, s);
}

// The one-item menu of selectable text: Copy, offered while something is selected.
void selection_menu(window_state::WindowState& rt, std::uint32_t node, Point p) {
  const HitView v = input::hit_view(rt);
  select_word(rt, v, node, p);
  // Read after select_word, so a click outside the old selection copies the new word. The menu
  // item looks at the text before it is moved into the handler.
  std::optional<std::string> text = selection::selection_text(v, rt.selection.state);
  // Control is the command modifier on this platform.
  window_state::PopupMenu menu = window_state::PopupMenu{}.push(
      window_state::MenuItem{.id = "copy", .title = "Copy", .key_equivalent = "ctrl+c", .enabled = text.has_value()});
  input::trace(rt, "selection menu " + v.nodes[node].key_path);
  rt.popups.queue.push_back(std::make_unique<window_state::PopupRequest>(
      std::move(menu), window_state::PointAnchor{p.x, p.y},
      [text = std::move(text)](const el::HandlerStates&, std::optional<std::string_view> id, runtime::Tx& tx) mutable {
        // The captured text is given away, so the handler serves a single pick.
        copy_menu_pick(std::move(text), id, tx);
      }));
}

// What a secondary click on its target does, once it has counted as a click.
void click(window_state::WindowState& rt, std::string target, std::optional<std::uint32_t> pressed_link, Point p) {
  const HitView v = input::hit_view(rt);
  const std::optional<std::uint32_t> found = commit::index_of_path(rt.nodes, target);
  // A cancelled link click returns as well, so a slip off a link opens no menu and sends no
  // secondary press.
  if (found && link_click(rt, v, *found, pressed_link, p) != LinkClick::none) return;
  const std::optional<std::uint32_t> live = selection::find_node(v, target);
  // A selectable text with its own secondary handler gets the event below and no Copy menu.
  if (live && plain_text(v.nodes[*live]) && !has_secondary_handler(v.nodes[*live])) {
    selection_menu(rt, *live, p);
    return;
  }
  const std::optional<std::uint32_t> node = input::hit::find_by_key(v, target);
  const commit::FlatNode* n = node ? &v.nodes[*node] : nullptr;
  if (n != nullptr && !has_secondary_handler(*n) && n->edit && input::node_facts::bound_field(*n)) {
    const Point local = input::hit::to_local(v, *node, p);
    input::trace(rt, "field menu " + target);
    // The insets are taken off to measure from inside them: local x 20 with a left inset of 8
    // gives 12.
    queue_at(rt, EventKind::field_menu, std::move(target), {.x = local.x - n->insets.left, .y = local.y - n->insets.top},
             p);
    return;
  }
  // When the target is no longer found, the window point stands in for the local one.
  const Point local = node ? input::hit::to_local(v, *node, p) : p;
  queue_at(rt, EventKind::secondary_press, std::move(target), local, p);
}

}  // namespace

void on_secondary_release(window_state::WindowState& rt, float x, float y) {
  window_state::PointerState& ptr = rt.input.pointer;
  const Point p{x, y};
  ptr.pos = p;
  ptr.inside = true;
  // Taken and cleared in one step, so the flags of one press serve one release.
  const window_state::PressFlags flags = std::exchange(rt.secondary_flags, window_state::PressFlags{});
  if (flags.titlebar && bare_titlebar_at(rt, p)) ptr.titlebar_request = window_state::TitlebarRequest::start_move;
  std::optional<std::string> target = std::exchange(ptr.secondary_press, std::nullopt);
  // The target is looked up afresh: a release over another element, or after the target has gone,
  // is no click.
  if (target && target_at(rt, x, y) == target) click(rt, std::move(*target), flags.link, p);
  // Comes last, so that the click is handled before the pointer leaves.
  leave_if_outside(rt);
}

}  // namespace kelp::secondary
