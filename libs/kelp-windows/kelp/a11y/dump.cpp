/*
 * Prints a tree update as nested JSON. write_accessibility indexes the update's nodes by id in a
 * Context, picks the root and hands it to to_json, which writes one node and calls itself for the
 * children, passing down the summed translation. The helpers each add a group of members and leave
 * out what the node does not carry. The Context holds pointers into the update, so the update must
 * outlive it.
 */
#include "kelp/a11y/dump.h"

#include <cmath>
#include <utility>

#include "kelp/a11y/contents_name.h"

namespace kelp::a11y::dump {
namespace {

using json::Value;
using node::Action;
using node::Node;
using node::Role;

// One decimal, halves away from zero.
double tenth(double v) { return std::round(v * 10.0) / 10.0; }

// A missing, infinite or NaN number becomes null, so the range array keeps its four places.
Value number(std::optional<double> v) { return v && std::isfinite(*v) ? Value(*v) : Value(nullptr); }

Value count(std::uint64_t n) { return Value(n); }

Value words(const std::vector<const char*>& list) {
  Value::Array out;
  for (const char* w : list) out.emplace_back(w);
  return Value(std::move(out));
}

// Optional fields give a word for either value and none when absent: "unselected" means the node
// could be selected, while no word means it cannot.
std::vector<const char*> state_words(const Node& n, bool focused) {
  std::vector<const char*> out;
  if (focused) out.push_back("focused");
  if (n.disabled) out.push_back("disabled");
  if (n.read_only) out.push_back("read-only");
  if (n.invalid) out.push_back("invalid");
  if (n.modal) out.push_back("modal");
  if (n.toggled) {
    // The enumerator's number is the index, so this order must match that of node::Toggled.
    constexpr const char* kToggled[] = {"unchecked", "checked", "mixed"};
    out.push_back(kToggled[static_cast<int>(*n.toggled)]);
  }
  if (n.expanded) out.push_back(*n.expanded ? "expanded" : "collapsed");
  if (n.selected) out.push_back(*n.selected ? "selected" : "unselected");
  if (n.live == node::Live::polite) out.push_back("live-polite");
  if (n.live == node::Live::assertive) out.push_back("live-assertive");
  if (n.clips_children) out.push_back("clips");
  return out;
}

// Scrolling right has no word of its own: it always comes with scrolling left.
std::vector<const char*> action_words(const Node& n) {
  // The order of this table is the order in which the words print.
  constexpr std::pair<Action, const char*> kWords[] = {
      {Action::click, "click"},
      {Action::focus, "focus"},
      {Action::show_context_menu, "context-menu"},
      {Action::expand, "expand"},
      {Action::collapse, "collapse"},
      {Action::increment, "increment"},
      {Action::decrement, "decrement"},
      {Action::set_value, "set-value"},
      {Action::replace_selected_text, "replace-selected-text"},
      {Action::set_text_selection, "set-text-selection"},
      {Action::scroll_into_view, "scroll-into-view"},
      {Action::scroll_up, "scroll-up"},
      {Action::scroll_down, "scroll-down"},
      {Action::scroll_left, "scroll-left"},
      {Action::set_scroll_offset, "set-scroll-offset"},
  };
  std::vector<const char*> out;
  for (const auto& [action, word] : kWords) {
    if (n.has(action)) out.push_back(word);
  }
  return out;
}

// The returned function refers to the Context and must not outlive it.
node::FindNode finder(const Context& cx) {
  return [&cx](std::uint64_t id) -> const Node* {
    const auto found = cx.nodes.find(id);
    return found == cx.nodes.end() ? nullptr : found->second;
  };
}

// A label without a name is named by its own text; to_json in turn leaves out "value" for labels.
std::optional<std::string> name_of(const Context& cx, const Node& n) {
  if (n.role == Role::label && !n.name) return n.value;
  return node::name_or_contents(n, finder(cx));
}

// Tests presence, not content: a string that is present but empty is still written.
void text_member(Value::Object& o, const char* name, const std::optional<std::string>& v) {
  if (v) o[name] = *v;
}

void put_range_and_counts(Value::Object& o, const Node& n) {
  if (n.numeric_value) {
    o["range"] = Value(Value::Array{number(n.numeric_value), number(n.min_numeric_value),
                                    number(n.max_numeric_value), number(n.numeric_value_step)});
  }
  // Level and position are stored from zero, so 0 prints as 1; the set size is already a count and
  // prints unchanged.
  if (n.level) o["level"] = count(std::uint64_t{*n.level} + 1);
  if (n.position_in_set) o["position"] = count(std::uint64_t{*n.position_in_set} + 1);
  if (n.size_of_set) o["setSize"] = count(*n.size_of_set);
}

void put_geometry(Value::Object& o, const Node& n, std::array<double, 2> origin) {
  if (n.bounds) {
    const node::Bounds& b = *n.bounds;
    // Prints x, y, width and height. The size is rounded from the exact difference, not from the
    // rounded edges: 0.04 to 1.06 gives width 1.0, though the edges alone would round to 0.0 and
    // 1.1.
    o["bounds"] = Value(Value::Array{Value(tenth(origin[0] + b.x0)), Value(tenth(origin[1] + b.y0)),
                                     Value(tenth(b.x1 - b.x0)), Value(tenth(b.y1 - b.y0))});
  }
  if (n.scroll_y) {
    const double x = n.scroll_x ? n.scroll_x->value : 0.0;
    // Horizontal offset, vertical offset, vertical maximum; the member depends on scroll_y, and a
    // missing scroll_x counts as 0.
    o["scroll"] = Value(Value::Array{Value(tenth(x)), Value(tenth(n.scroll_y->value)), Value(tenth(n.scroll_y->max))});
  }
  if (n.text_selection) {
    const node::TextSelection& s = *n.text_selection;
    // Only the low 16 bits of a node id print: 0x20005 shows as 5.
    o["selection"] = Value(Value::Array{count(s.anchor.node & 0xffff), count(s.anchor.character),
                                        count(s.focus.node & 0xffff), count(s.focus.character)});
  }
  if (n.role == Role::text_run) o["chars"] = count(n.character_lengths.size());
}

}  // namespace

std::vector<std::string> contents_name(const Context& cx, const Node& node) {
  return node::contents_name(node, finder(cx));
}

std::optional<Value> to_json(const Context& cx, std::uint64_t id, std::array<double, 2> origin, bool root) {
  const auto found = cx.nodes.find(id);
  if (found == cx.nodes.end()) return std::nullopt;
  const Node& n = *found->second;
  if (n.role == Role::text_run && !cx.text_runs) return std::nullopt;
  // The node's own translation counts for its bounds as well as its children's: with -40 in y, a
  // top edge at 100 prints as 60. Since origin is passed by value, siblings are not shifted. The
  // root's transform is ignored.
  if (!root && n.transform) {
    origin[0] += (*n.transform)[4];
    origin[1] += (*n.transform)[5];
  }
  Value::Object o;
  o["role"] = node::role_name(n.role);
  text_member(o, "key", n.key);
  text_member(o, "name", name_of(cx, n));
  if (n.role != Role::label) text_member(o, "value", n.value);
  text_member(o, "description", n.description);
  text_member(o, "placeholder", n.placeholder);
  put_range_and_counts(o, n);
  text_member(o, "shortcut", n.shortcut);
  text_member(o, "url", n.url);
  if (n.active_descendant) {
    if (const auto d = cx.nodes.find(*n.active_descendant); d != cx.nodes.end()) {
      // A descendant without a key prints as null; one that is not in the tree leaves the member
      // out.
      o["activeDescendant"] = d->second->key ? Value(*d->second->key) : Value(nullptr);
    }
  }
  if (n.sort) o["sort"] = *n.sort == node::SortOrder::ascending ? "ascending" : "descending";
  // Focus resting on the root is not printed as a state.
  if (const auto states = state_words(n, id == cx.focus && !root); !states.empty()) o["states"] = words(states);
  if (const auto actions = action_words(n); !actions.empty()) o["actions"] = words(actions);
  put_geometry(o, n, origin);
  Value::Array children;
  for (const std::uint64_t child : n.children) {
    // Children that are not in the tree, and text runs when those are switched off, leave no gap
    // in the array.
    if (std::optional<Value> v = to_json(cx, child, origin, false)) children.push_back(std::move(*v));
  }
  if (!children.empty()) o["children"] = Value(std::move(children));
  return Value(std::move(o));
}

json::Value write_accessibility(const tree::TreeUpdate& update, bool text_runs) {
  Context cx{.focus = update.focus, .text_runs = text_runs};
  for (const auto& [id, n] : update.nodes) cx.nodes.insert_or_assign(id, &n);
  // The root is the one the update names, else its first node, else kRootId; with no nodes at all
  // the lookup fails and the result is null.
  std::uint64_t root = tree::kRootId;
  if (update.tree) {
    root = update.tree->root;
  } else if (!update.nodes.empty()) {
    root = update.nodes.front().first;
  }
  std::optional<Value> out = to_json(cx, root, {0.0, 0.0}, true);
  return out ? std::move(*out) : Value(nullptr);
}

}  // namespace kelp::a11y::dump
