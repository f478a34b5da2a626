#include "kelp/a11y/node.h"

#include <algorithm>
#include <cmath>

#include "base/fatal.h"
#include "kelp/a11y/tree.h"
#include "kelp/commit/flat_tree.h"
#include "kelp/commit/node_paint.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/el/unit_separators.h"
#include "kelp/el/visual.h"
#include "kelp/input/focusable.h"
#include "kelp/keys/focus.h"
#include "kelp/runtime/index/flat_keys.h"
#include "kelp/runtime/leaving.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/para.h"

namespace kelp::a11y::node {
namespace {

using commit::FlatNode;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool has_ink(std::string_view s) { return std::ranges::any_of(s, [](char c) { return !is_space(c); }); }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

const FlatNode& at(const runtime::Runtime& rt, std::uint32_t index) {
  if (index >= rt.nodes.size()) base::fatal("accessibility node index out of range");
  return rt.nodes[index];
}

const std::optional<std::string>& label_of(const FlatNode& n) {
  static const std::optional<std::string> none;
  return n.visual ? n.visual->label : none;
}

bool labelled(const FlatNode& n) { return label_of(n) && has_ink(*label_of(n)); }

bool pressable(const FlatNode& n) {
  if (n.pressable) return true;
  if (!n.handlers) return false;
  const el::Handlers& h = *n.handlers;
  return h.on_press || h.on_double_press || h.on_drag_start || h.on_drag || h.on_drag_end;
}

bool plain_text(const FlatNode& n) { return n.text && !n.edit; }

bool editable(const FlatNode& n) { return n.edit && static_cast<bool>(n.edit->field_callbacks.binding); }

const commit::scroll_requests::ContainerScroll* scroll_state(const runtime::Runtime& rt, const FlatNode& n) {
  if (!n.visual || !n.visual->scrolls() || !rt.key_state.scroll_state) return nullptr;
  return rt.key_state.scroll_state(n.id);
}

bool collects_name(Role r) {
  using enum Role;
  switch (r) {
    case cell: case row: case list_item: case tree_item: case list_box_option: case default_button: case row_header:
    case column_header: case switch_: case alert: case grid_cell: case heading: case menu_item_check_box:
    case menu_item_radio: case status: case tab: case tooltip: return true;
    default: return false;
  }
}

// The texts under a node, depth first, up to the name limit.
std::string name_from_contents(const runtime::Runtime& rt, std::uint32_t index) {
  std::string name;
  std::optional<std::uint32_t> skipped;
  for (std::uint32_t i = index + 1; i < rt.nodes.size() && commit::descends_from(rt.nodes, i, index); ++i) {
    if (skipped && commit::descends_from(rt.nodes, i, *skipped)) continue;
    skipped.reset();
    const FlatNode& n = rt.nodes[i];
    if (n.hidden || paint_of(n).opacity <= 0.01f || hidden_from_access(n) || is_secure(rt, i)) {
      skipped = i;
      continue;
    }
    if (labelled(n)) {
      append_name_text(name, *label_of(n));
      skipped = i;
    } else if (plain_text(n)) {
      append_name_text(name, n.text->text);
    }
    if (name.size() >= kNameLimit) break;
  }
  return name;
}

const el::AccessAttrs& access_of(const FlatNode& n) {
  static const el::AccessAttrs none;
  return n.visual ? n.visual->access : none;
}

const el::A11yExtras* extras_of(const FlatNode& n) { return access_of(n).extras.get(); }

// Status and log regions are polite and alerts assertive unless told otherwise.
std::optional<Live> live_of(std::string_view role_text, std::optional<Live> set) {
  if (!set) {
    if (role_text == "status" || role_text == "log") return Live::polite;
    if (role_text == "alert") return Live::assertive;
    return std::nullopt;
  }
  if (*set == Live::off) return std::nullopt;
  return set;
}

bool is_enabled(const FlatNode& n) { return !n.inert && !access_of(n).disabled; }

bool truncated(const runtime::Runtime& rt, const FlatNode& n) {
  return n.text && n.text->truncate != 0 && text_cut(rt, n);
}

bool shows_selection(Role r) {
  using enum Role;
  return r == row || r == list_item || r == tree_item || r == list_box_option || r == tab || r == grid_cell;
}

std::uint32_t zero_based(std::uint32_t counted_from_one) { return counted_from_one == 0 ? 0 : counted_from_one - 1; }

// Sets name and value; answers the text a help text must not merely repeat.
std::optional<std::string_view> name_and_value(const runtime::Runtime& rt, std::uint32_t index, Node& out) {
  const FlatNode& n = rt.nodes[index];
  const bool has_label = labelled(n);
  std::optional<std::string_view> comparison;
  if (has_label) {
    out.name = *label_of(n);
    comparison = *label_of(n);
  } else if (!plain_text(n) && collects_name(out.role)) {
    std::string collected = name_from_contents(rt, index);
    if (!collected.empty()) out.name = std::move(collected);
  }
  if (!plain_text(n) || is_secure(rt, index)) return comparison;
  if (out.role == Role::label) {
    out.value = n.text->text;
  } else if (!has_label) {
    out.name = n.text->text;
  }
  if (!has_label) comparison = n.text->text;
  return comparison;
}

void description(const runtime::Runtime& rt, const FlatNode& n, std::optional<std::string_view> comparison,
                 Node& out) {
  if (const el::A11yExtras* x = extras_of(n); x != nullptr && x->description) {
    if (!x->description->empty()) out.description = *x->description;
    return;
  }
  const el::Decoration* d = paint_of(n).decoration.get();
  if (d == nullptr || !d->help) return;
  if (access_of(n).help_only_when_truncated && !truncated(rt, n)) return;
  if (comparison && trim(*d->help).starts_with(trim(*comparison))) return;
  const el::ShownText shown = el::unit_separators_to_spaces(*d->help);
  if (!shown.view().empty()) out.description = std::string(shown.view());
}

void extras(const runtime::Runtime& rt, std::uint32_t index, Node& out) {
  const el::A11yExtras* x = extras_of(rt.nodes[index]);
  if (x == nullptr) return;
  if (x->invalid) out.invalid = true;
  if (x->read_only) out.read_only = true;
  out.sort = x->sort;
  if (const std::optional<std::uint32_t> d = active_descendant(rt, index)) {
    out.active_descendant = tree::element_id(rt.nodes[*d].id);
  }
  if (x->value_text) out.value = *x->value_text;
  if (x->range) {
    out.numeric_value = x->range->value;
    out.min_numeric_value = x->range->min;
    out.max_numeric_value = x->range->max;
    out.numeric_value_step = x->range->step;
  }
  if (x->shortcut) out.shortcut = *x->shortcut;
  if (x->position) out.position_in_set = zero_based(x->position->position);
}

void states(const runtime::Runtime& rt, std::uint32_t index, Node& out) {
  const FlatNode& n = rt.nodes[index];
  const el::AccessAttrs& a = access_of(n);
  if (a.level) out.level = zero_based(*a.level);
  out.expanded = a.expanded;
  out.toggled = a.toggled;
  if (!a.toggled && out.role == Role::radio_button) out.toggled = a.selected ? Toggled::on : Toggled::off;
  if (shows_selection(out.role)) {
    if (a.selected) {
      out.selected = true;
    } else if (in_selection_container(rt, n)) {
      out.selected = false;
    }
  }
  out.live = live_of(n.role, a.live);
  if (modal_marker(n)) out.modal = true;
  if (!is_enabled(n)) out.disabled = true;
}

void scroll_container(const runtime::Runtime& rt, std::uint32_t index, Node& out) {
  const commit::scroll_requests::ContainerScroll* s = scroll_state(rt, rt.nodes[index]);
  if (s == nullptr) return;
  const auto [x, y] = own_offset(rt, index);
  out.transform = std::array<double, 6>{1, 0, 0, 1, -static_cast<double>(x), -static_cast<double>(y)};
  out.clips_children = true;
  out.scroll_y = ScrollValue{.value = s->y.offset, .min = 0, .max = std::max(s->y.max, 0.0)};
  if (s->x.max > 0) out.scroll_x = ScrollValue{.value = s->x.offset, .min = 0, .max = s->x.max};
}

Bounds bounds_of(const runtime::Runtime& rt, std::uint32_t index, bool container) {
  const FlatNode& n = rt.nodes[index];
  double x = n.rect.x0;
  double y = n.rect.y0;
  if (container) {
    const auto [ox, oy] = own_offset(rt, index);
    x += ox;
    y += oy;
  }
  const double x0 = snap(x), y0 = snap(y);
  return {.x0 = x0, .y0 = y0, .x1 = x0 + snap(std::max(n.width(), 0.0f)), .y1 = y0 + snap(std::max(n.height(), 0.0f))};
}

void actions(const runtime::Runtime& rt, std::uint32_t index, Node& out) {
  const FlatNode& n = rt.nodes[index];
  const el::Handlers* h = n.handlers.get();
  if ((h != nullptr && h->on_press) || n.edit) out.add(Action::click);
  if (can_focus(rt, index)) out.add(Action::focus);
  if (h != nullptr && h->on_secondary_press) out.add(Action::show_context_menu);
  if (out.expanded && h != nullptr && h->on_press) out.add(*out.expanded ? Action::collapse : Action::expand);
  if (n.interaction && n.interaction->on_step) {
    out.add(Action::decrement);
    out.add(Action::increment);
    const el::A11yExtras* x = extras_of(n);
    if (x != nullptr && x->range && x->range->step.value_or(0) > 0) out.add(Action::set_value);
  }
  if (editable(n)) {
    out.add(Action::replace_selected_text);
    out.add(Action::set_text_selection);
    out.add(Action::set_value);
  }
  if (const auto* s = scroll_state(rt, n)) {
    out.add(Action::scroll_up);
    out.add(Action::scroll_down);
    out.add(Action::set_scroll_offset);
    if (s->x.max > 0) {
      out.add(Action::scroll_left);
      out.add(Action::scroll_right);
    }
  }
}

void field(const FlatNode& n, bool secure, Node& out) {
  if (!n.edit) return;
  if (!n.edit->placeholder.empty()) out.placeholder = n.edit->placeholder;
  if (!secure) out.value = n.edit->state.text;
  if (!editable(n)) out.read_only = true;
}

}  // namespace

double snap(double v) { return std::round(v * 32.0) / 32.0; }

bool hidden_from_access(const FlatNode& n) { return n.visual && n.visual->access.hidden; }

bool is_secure(const runtime::Runtime& rt, std::uint32_t index) {
  const FlatNode& n = at(rt, index);
  return (n.text && n.text->secure) || (n.edit && n.edit->state.secure);
}

bool can_focus(const runtime::Runtime& rt, std::uint32_t index) {
  const FlatNode& n = at(rt, index);
  const bool wants = (n.interaction && n.interaction->focusable != 0) || editable(n);
  return wants && input::is_focusable(rt, index);
}

bool is_editable(const runtime::Runtime& rt, std::uint32_t index) { return editable(at(rt, index)); }

bool text_cut(const runtime::Runtime& rt, const FlatNode& n) {
  if (!n.text_layout) return false;
  if (n.text_fit()) return true;
  const float box = std::max(n.width() - n.insets.left - n.insets.right, 0.0f);
  return n.text_layout->width > box * rt.scale + 0.5f;
}

bool in_selection_container(const runtime::Runtime& rt, const FlatNode& n) {
  for (std::optional<std::uint32_t> p = n.parent; p; p = rt.nodes[*p].parent) {
    if (access_of(rt.nodes[*p]).selection_container) return true;
  }
  return false;
}

bool reachable(const runtime::Runtime& rt, std::uint32_t index) {
  if (at(rt, index).inert) return false;
  const auto& modal = rt.input.modal;
  return !modal || (index < modal->size() && (*modal)[index] != 0);
}

bool usable(const runtime::Runtime& rt, std::uint32_t index) {
  return reachable(rt, index) && !access_of(rt.nodes[index]).disabled;
}

bool modal_marker(const FlatNode& n) { return n.handlers && n.handlers->on_dismiss && n.handlers->on_dismiss->fn; }

std::optional<std::uint32_t> active_descendant(const runtime::Runtime& rt, std::uint32_t index) {
  const el::A11yExtras* x = extras_of(at(rt, index));
  if (x == nullptr || !x->active_descendant) return std::nullopt;
  const std::string_view ref = *x->active_descendant;
  const auto matches = [&](std::uint32_t i) {
    const FlatNode& c = rt.nodes[i];
    const std::optional<std::string_view> own = c.key ? std::optional<std::string_view>(*c.key) : std::nullopt;
    return c.key_path == ref || runtime::path_matches_key(ref, c.key_path, own);
  };
  std::optional<std::uint32_t> found;
  const auto end = static_cast<std::uint32_t>(commit::subtree_end(rt.nodes, index));
  for (std::uint32_t i = index + 1; i < end && !found; ++i) {
    if (matches(i)) found = i;
  }
  for (std::uint32_t i = 0; i < rt.nodes.size() && !found; ++i) {
    if (matches(i)) found = i;
  }
  if (!found || runtime::in_leaving_subtree(rt.nodes, rt.motion.get(), *found)) return std::nullopt;
  return found;
}

std::array<float, 2> own_offset(const runtime::Runtime& rt, std::uint32_t index) {
  const FlatNode& n = at(rt, index);
  const commit::scroll_requests::ContainerScroll* s = rt.key_state.scroll_state ? rt.key_state.scroll_state(n.id) : nullptr;
  if (s == nullptr) return {0, 0};
  return {static_cast<float>(s->x.offset) * n.scale, static_cast<float>(s->y.offset) * n.scale};
}

Facts facts_of(const runtime::Runtime& rt, std::uint32_t index) {
  const FlatNode& n = at(rt, index);
  const el::Decoration* d = paint_of(n).decoration.get();
  return {
      .pressable = pressable(n),
      .text_field = static_cast<bool>(n.edit),
      .multi_line = n.edit && n.edit->single_line == 0,
      .secure = is_secure(rt, index),
      .scrollable = scroll_state(rt, n) != nullptr,
      .modal = modal_marker(n),
      .default_button = n.interaction && n.interaction->default_action != 0,
      .labelled = labelled(n),
      .keyed = n.key.has_value(),
      .has_text = plain_text(n) && (has_ink(n.text->text) || n.text->secure),
      .has_image = d != nullptr && (d->icon != nullptr || d->image.has_value()),
  };
}

std::optional<Role> role_of(const runtime::Runtime& rt, std::uint32_t index) {
  if (const std::optional<Role> r = role_from_name(at(rt, index).role, facts_of(rt, index))) return r;
  const FlatNode& n = rt.nodes[index];
  if (n.interaction && n.interaction->focusable != 0 && input::is_focusable(rt, index)) return Role::group;
  return std::nullopt;
}

Node build(const runtime::Runtime& rt, std::uint32_t index, Role role, const Item& item) {
  const FlatNode& n = at(rt, index);
  Node out{.role = role};
  if (n.key) out.key = *n.key;
  const std::optional<std::string_view> comparison = name_and_value(rt, index, out);
  description(rt, n, comparison, out);
  extras(rt, index, out);
  states(rt, index, out);
  scroll_container(rt, index, out);
  out.bounds = bounds_of(rt, index, out.transform.has_value());
  if (usable(rt, index)) actions(rt, index, out);
  if (item.has_offset) out.add(Action::scroll_into_view);
  field(n, is_secure(rt, index), out);
  return out;
}

void append_name_text(std::string& name, std::string_view piece) {
  const std::string_view t = trim(piece);
  if (t.empty()) return;
  const bool full = name.size() >= kNameLimit - 1;
  if (!name.empty()) name += ' ';
  if (full || name.size() >= kNameLimit) return;
  std::size_t take = std::min(t.size(), kNameLimit - name.size());
  // Cut back to the start of the character that would straddle the limit.
  while (take < t.size() && take > 0 && (static_cast<unsigned char>(t[take]) & 0xC0) == 0x80) --take;
  name.append(t.substr(0, take));
}

}  // namespace kelp::a11y::node
