/*
 * Turns an assistive technology's request into at most one runtime event. perform finds the node
 * from the target's upper bits, refuses it if it is unreachable or leaving, and lets the low 16
 * bits choose between a link and the element. on_element and on_link then check that the node can
 * take the action and push either a plain input event, such as a press, or an a11y_action event
 * with a payload. A true result means that an event was pushed, and false that none was. Events
 * name their node by key path, not by index.
 */
#include "kelp/a11y/actions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "kelp/a11y/text.h"
#include "kelp/a11y/tree.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"
#include "kelp/input/hit.h"
#include "kelp/input/view.h"
#include "kelp/runtime/leaving.h"
#include "kelp/runtime/runtime.h"
#include "kelp/input/links/links.h"

namespace kelp::a11y::actions {
namespace {

using commit::FlatNode;
using dispatch::a11y::A11yPayload;
using runtime::EventKind;
using runtime::InputEvent;

// Indexed by the value of Kind, so order and count must follow that enum; an entry out of place
// would log the wrong name.
constexpr std::array<std::string_view, 22> kNames = {
    "Click", "Focus", "Blur", "Collapse", "Expand", "CustomAction", "Decrement", "Increment", "HideTooltip",
    "ShowTooltip", "ReplaceSelectedText", "ScrollDown", "ScrollLeft", "ScrollRight", "ScrollUp", "ScrollIntoView",
    "ScrollToPoint", "SetScrollOffset", "SetSequentialFocusNavigationStartingPoint", "SetTextSelection", "SetValue",
    "ShowContextMenu",
};

// Searches the nodes in order for the id left after dropping the target's low 16 bits. The root id
// and an id no node holds give none. The index is good only until the node list changes.
std::optional<std::uint32_t> target_index(const runtime::Runtime& rt, std::uint64_t target) {
  if (target == tree::kRootId) return std::nullopt;
  const std::uint64_t stable = target >> 16;
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    if (rt.nodes[i].id == stable) return i;
  }
  return std::nullopt;
}

// Applies to every action alike, and to text runs and links through the node that holds them.
bool refused_outright(const runtime::Runtime& rt, std::uint32_t i) {
  return !node::reachable(rt, i) || runtime::in_leaving_subtree(rt.nodes, rt.motion.get(), i);
}

// The event owns its payload through a unique_ptr, so it has to be moved into the queue.
void queue(runtime::Runtime& rt, const FlatNode& n, dispatch::a11y::Action action) {
  InputEvent e(EventKind::a11y_action, n.key_path);
  e.payload = std::make_unique<A11yPayload>(action);
  rt.events.push(std::move(e));
}

// Returns true so that callers can return the call itself. The word carries the link number for a
// link event and stays 0 for a press.
bool queue_kind(runtime::Runtime& rt, const FlatNode& n, EventKind kind, std::uint64_t word = 0) {
  InputEvent e(kind, n.key_path);
  e.word = word;
  rt.events.push(std::move(e));
  return true;
}

bool has_press(const FlatNode& n) { return n.handlers && n.handlers->on_press; }
bool has_step(const FlatNode& n) { return n.interaction && n.interaction->on_step; }

std::optional<bool> expanded_of(const FlatNode& n) {
  return n.visual ? n.visual->access.expanded : std::nullopt;
}

// Expanding what is collapsed, or collapsing what is expanded, presses it.
bool toggle_expansion(runtime::Runtime& rt, const FlatNode& n, bool expand) {
  // An optional is compared with a bool here, so an element without an expanded state equals
  // neither value and is refused. Expanding needs a stored false: a press on an element already
  // expanded would toggle it the wrong way.
  if (expanded_of(n) != !expand || !has_press(n)) return false;
  return queue_kind(rt, n, EventKind::press);
}

// A number for an adjustable element becomes the whole steps that reach it.
bool set_number(runtime::Runtime& rt, const FlatNode& n, double value) {
  const el::A11yExtras* x = n.visual ? n.visual->access.extras.get() : nullptr;
  // The null test on x has to come before its range is read, since both visual and extras may be
  // absent.
  if (!has_step(n) || x == nullptr || !x->range) return false;
  const std::optional<std::int32_t> steps = request_steps(*x->range, value);
  // Zero steps is a refusal, not an empty event: 5.2 on a range at 5 with step 1 rounds to no
  // step.
  if (!steps || *steps == 0) return false;
  queue(rt, n, dispatch::a11y::Step{.amount = *steps});
  return true;
}

bool scrolls(const FlatNode& n) { return n.visual && n.visual->scrolls(); }

// dx and dy give a direction of -1, 0 or 1, counted in the unit found in data; without one, a page
// is scrolled.
bool scroll_by(runtime::Runtime& rt, const FlatNode& n, const Data& data, std::int32_t dx, std::int32_t dy) {
  if (!scrolls(n)) return false;
  const auto* unit = std::get_if<dispatch::a11y::ScrollUnit>(&data);
  queue(rt, n, dispatch::a11y::ScrollBy{.unit = unit ? *unit : dispatch::a11y::ScrollUnit::page, .dx = dx, .dy = dy});
  return true;
}

// A context menu opens at the element's bottom-left corner.
bool context_menu(runtime::Runtime& rt, std::uint32_t i) {
  const FlatNode& n = rt.nodes[i];
  if (!n.handlers || !n.handlers->on_secondary_press) return false;
  InputEvent e(EventKind::secondary_press, n.key_path);
  e.point = {n.rect.x0, n.rect.y1};
  // to_local reads e.point, so the point must be set first.
  e.local = input::hit::to_local(input::hit_view(rt), i, e.point);
  rt.events.push(std::move(e));
  return true;
}

// A link's context menu opens at the bottom-left corner of its first line.
bool link_context_menu(runtime::Runtime& rt, std::uint32_t i, std::uint32_t link) {
  const input::HitView v = input::hit_view(rt);
  const std::vector<input::links::LinkRect> lines = input::links::link_rects(v, i, input::links::node_rect(v, i));
  // A link broken over several lines can have several rectangles, and the first in the list is
  // taken. With no rectangle for this number the request is refused.
  const auto first = std::ranges::find_if(lines, [&](const input::links::LinkRect& l) { return l.link == link; });
  if (first == lines.end()) return false;
  const FlatNode& n = rt.nodes[i];
  InputEvent e(EventKind::link_secondary, n.key_path);
  e.word = link;
  e.point = {first->rect.x0, first->rect.y1};
  e.local = input::hit::to_local(v, i, e.point);
  rt.events.push(std::move(e));
  return true;
}

// A position in one of the element's text runs as a byte offset of its accessible text.
std::optional<std::uint32_t> resolve(const std::vector<text::Run>& runs, std::uint64_t element,
                                     const node::TextPosition& p) {
  // The low 16 bits number the runs from 1, so run 1 is runs[0] and 0, the element itself, gives
  // none. The upper bits must equal this element's id, which refuses a position in another
  // element.
  const std::uint64_t k = p.node & 0xffff;
  if ((p.node & ~std::uint64_t{0xffff}) != element || k == 0 || k - 1 >= runs.size()) return std::nullopt;
  const text::Run& run = runs[k - 1];
  std::uint32_t offset = run.start;
  // A character index past the run is cut to the run's end instead of failing. With start 10 and
  // lengths 1, 2, 1, character 2 gives 10 + 1 + 2 = 13, and character 9 gives 14.
  const std::size_t count = std::min<std::size_t>(p.character, run.character_lengths.size());
  for (std::size_t c = 0; c < count; ++c) offset += run.character_lengths[c];
  return offset;
}

bool select(runtime::Runtime& rt, std::uint32_t i, const Data& data) {
  const auto* selection = std::get_if<node::TextSelection>(&data);
  if (selection == nullptr) return false;
  const std::optional<std::vector<text::Run>> runs = text::runs(rt, i);
  if (!runs) return false;
  const std::uint64_t element = tree::element_id(rt.nodes[i].id);
  const auto anchor = resolve(*runs, element, selection->anchor);
  const auto focus = resolve(*runs, element, selection->focus);
  // One end that cannot be resolved refuses the whole selection. The ends are passed on as given,
  // so the anchor may lie after the focus.
  if (!anchor || !focus) return false;
  queue(rt, rt.nodes[i], dispatch::a11y::Select{.anchor = *anchor, .focus = *focus});
  return true;
}

bool on_element(runtime::Runtime& rt, std::uint32_t i, const Request& r) {
  const FlatNode& n = rt.nodes[i];
  switch (r.action) {
    case Kind::click:
      // A press handler wins over editing: an editable element is focused by a click only if it
      // has no such handler.
      if (has_press(n)) return queue_kind(rt, n, EventKind::press);
      if (!n.edit) return false;
      queue(rt, n, dispatch::a11y::Focus{});
      return true;
    case Kind::focus:
      if (!node::can_focus(rt, i)) return false;
      queue(rt, n, dispatch::a11y::Focus{});
      return true;
    case Kind::expand: return toggle_expansion(rt, n, true);
    case Kind::collapse: return toggle_expansion(rt, n, false);
    case Kind::increment:
    case Kind::decrement:
      // A step handler is enough here; unlike set_number, no range is needed.
      if (!has_step(n)) return false;
      queue(rt, n, dispatch::a11y::Step{.amount = r.action == Kind::increment ? 1 : -1});
      return true;
    case Kind::scroll_down: return scroll_by(rt, n, r.data, 0, 1);
    case Kind::scroll_up: return scroll_by(rt, n, r.data, 0, -1);
    case Kind::scroll_left: return scroll_by(rt, n, r.data, -1, 0);
    case Kind::scroll_right: return scroll_by(rt, n, r.data, 1, 0);
    case Kind::scroll_into_view: queue(rt, n, dispatch::a11y::ScrollIntoView{}); return true;
    case Kind::set_scroll_offset: {
      const auto* p = std::get_if<ScrollPoint>(&r.data);
      // Data of another type than the action needs is refused, never converted.
      if (!scrolls(n) || p == nullptr) return false;
      queue(rt, n, dispatch::a11y::ScrollTo{.x = static_cast<float>(p->x), .y = static_cast<float>(p->y)});
      return true;
    }
    case Kind::show_context_menu: return context_menu(rt, i);
    case Kind::set_value:
      // A number is turned into steps only where the element is not editable. For an editable one
      // it falls through, is found not to be a string and is refused.
      if (const auto* number = std::get_if<double>(&r.data); number != nullptr && !node::is_editable(rt, i)) {
        return set_number(rt, n, *number);
      }
      [[fallthrough]];
    case Kind::replace_selected_text: {
      const auto* text = std::get_if<std::string>(&r.data);
      if (!node::is_editable(rt, i) || text == nullptr) return false;
      if (r.action == Kind::set_value) {
        queue(rt, n, dispatch::a11y::SetText{.text = *text});
      } else {
        queue(rt, n, dispatch::a11y::ReplaceSelection{.text = *text});
      }
      return true;
    }
    case Kind::set_text_selection: return node::is_editable(rt, i) && select(rt, i, r.data);
    // Refuses blur, custom_action, both tooltip actions, scroll_to_point and the sequential focus
    // starting point, which have no case above.
    default: return false;
  }
}

// A link has no node of its own, so events go to the element that holds it, with the link number
// in word or in the Focus payload. Scrolling into view leaves the number out and concerns the
// whole element.
bool on_link(runtime::Runtime& rt, std::uint32_t i, std::uint32_t link, const Request& r) {
  const FlatNode& n = rt.nodes[i];
  switch (r.action) {
    case Kind::click: return queue_kind(rt, n, EventKind::link, link);
    case Kind::focus:
      if (!node::can_focus(rt, i)) return false;
      queue(rt, n, dispatch::a11y::Focus{.link = link});
      return true;
    case Kind::scroll_into_view: queue(rt, n, dispatch::a11y::ScrollIntoView{}); return true;
    case Kind::show_context_menu: return link_context_menu(rt, i, link);
    default: return false;
  }
}

}  // namespace

std::string_view logged_name(Kind kind) { return kNames[static_cast<std::size_t>(kind)]; }

std::optional<std::int32_t> request_steps(const el::ValueRange& range, double value) {
  // Written as a negated test so that a NaN step is refused too; step <= 0 would be false for NaN
  // and let it through.
  if (!range.step || !(*range.step > 0)) return std::nullopt;
  // A bound that is not a number gives way to the other; with neither there is no clamp.
  double lo = std::fmin(range.min, range.max);
  // fmin and fmax skip a NaN operand and sort the bounds, so lo and hi are NaN only when both
  // bounds are. A range from NaN to 8 gets 8 for both.
  double hi = std::fmax(range.min, range.max);
  if (std::isnan(lo)) lo = -std::numeric_limits<double>::infinity();
  if (std::isnan(hi)) hi = std::numeric_limits<double>::infinity();
  // The value is clamped before the division. From 5 within 0 to 10 by 1, a request for 7.5 gives
  // 2.5, which std::round takes away from zero to 3.
  const double n = std::round((std::min(hi, std::max(lo, value)) - range.value) / *range.step);
  // Infinity minus infinity, for one, ends here. A NaN must not reach the integer cast below, and
  // set_number refuses the 0.
  if (std::isnan(n)) return 0;
  constexpr double kMin = std::numeric_limits<std::int32_t>::min(), kMax = std::numeric_limits<std::int32_t>::max();
  // The clamp must precede the cast, because converting a double outside the range of int32 is
  // undefined.
  return static_cast<std::int32_t>(std::clamp(n, kMin, kMax));
}

bool perform(runtime::Runtime& rt, const Request& request) {
  const std::optional<std::uint32_t> i = target_index(rt, request.target);
  if (!i || refused_outright(rt, *i)) return false;
  const std::uint64_t low = request.target & 0xffff;
  // Low bits from kLinkBit up are a link, numbered from 0. Smaller values, the element itself or
  // one of its text runs, all act on the element.
  if (low >= tree::kLinkBit) return on_link(rt, *i, static_cast<std::uint32_t>(low - tree::kLinkBit), request);
  return on_element(rt, *i, request);
}

}  // namespace kelp::a11y::actions
