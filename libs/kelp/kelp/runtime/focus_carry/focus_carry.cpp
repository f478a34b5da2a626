#include "kelp/runtime/focus_carry/focus_carry.h"

#include <algorithm>
#include <utility>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/flat_tree.h"
#include "kelp/pointer/press_upkeep.h"
#include "kelp/input/exit_mask.h"
#include "kelp/keys/focus.h"
#include "kelp/runtime/focus_carry/focus.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime::focus_carry {
namespace {

bool appears(const el::EditField* f) { return f != nullptr && f->focus_on_appear; }
bool appears(const commit::FlatNode& n) { return appears(n.edit.get()); }
const void* identity_of(const el::EditField* f) { return f ? f->identity.get() : nullptr; }
const void* identity_of(const commit::FlatNode& n) { return identity_of(n.edit.get()); }
bool control_focusable(const commit::FlatNode& n) { return n.interaction && n.interaction->focusable != 0; }

const el::EditField* parked_field(const commit::EditStates& parked, std::string_view path) {
  const auto it = parked.find(path);
  return it == parked.end() ? nullptr : it->second.get();
}

bool detached_holds(const FocusCarry& carry, const void* identity) {
  if (identity == nullptr) return false;
  return std::any_of(carry.detached.begin(), carry.detached.end(),
                     [&](const std::weak_ptr<const void>& w) { return w.lock().get() == identity; });
}

// The first node the carry may look at, in list order, for which `f` holds.
template <typename F>
std::optional<std::uint32_t> first_where(const commit::FlatList& nodes, const LookedAt& looked_at, F&& f) {
  if (looked_at) {
    for (const std::uint32_t i : *looked_at)
      if (f(i)) return i;
    return std::nullopt;
  }
  for (std::uint32_t i = 0; i < nodes.size(); ++i)
    if (f(i)) return i;
  return std::nullopt;
}

// The same from the end of the list.
template <typename F>
std::optional<std::uint32_t> last_where(const commit::FlatList& nodes, const LookedAt& looked_at, F&& f) {
  if (looked_at) {
    for (auto it = looked_at->rbegin(); it != looked_at->rend(); ++it)
      if (f(*it)) return *it;
    return std::nullopt;
  }
  for (std::uint32_t i = static_cast<std::uint32_t>(nodes.size()); i-- > 0;)
    if (f(i)) return i;
  return std::nullopt;
}

bool has_child(const commit::FlatList& nodes, std::uint32_t i) {
  return i + 1 < nodes.size() && nodes[i + 1].parent == i;
}

// The key path that stands for a vanished old node when asking whether it held
// the focus: its own, or for an empty leaf its parent's.
std::optional<std::string_view> standing_key(const CarryInputs& in, std::uint32_t i) {
  const commit::FlatNode& n = in.old_nodes[i];
  if (has_child(in.old_nodes, i) || control_focusable(n) || n.edit || n.frame.width != 0 || n.frame.height != 0)
    return std::string_view(n.key_path);
  if (!n.parent) return std::nullopt;
  const commit::FlatNode& p = in.old_nodes.at(*n.parent);
  if (!p.taken && !p.key_path.empty()) return std::string_view(p.key_path);
  for (const commit::FlatNode& m : in.new_nodes)
    if (m.id == p.id) return std::string_view(m.key_path);
  return std::nullopt;
}

// In the subtree of the new node with own key `key`: the first eligible
// preferred focusable element, else the first eligible focusable one.
std::optional<std::string> successor_in(const commit::FlatList& nodes, std::string_view key) {
  const auto c = std::find_if(nodes.begin(), nodes.end(), [&](const commit::FlatNode& n) { return n.key == key; });
  if (c == nodes.end()) return std::nullopt;
  const std::string& root = c->key_path;
  std::optional<std::uint32_t> any;
  for (std::uint32_t j = 0; j < nodes.size(); ++j) {
    const commit::FlatNode& n = nodes[j];
    if (!inside(n.key_path, root) || !eligible(nodes, j) || !takes_focus(n)) continue;
    if (prefers_focus(n)) return n.key_path;
    if (!any) any = j;
  }
  if (any) return nodes[*any].key_path;
  return std::nullopt;
}

// A vanished element that held the focus names a successor.
std::optional<std::string> successor_target(const CarryInputs& in, const FocusCarry& carry) {
  const std::optional<std::string>& f = in.focused ? in.focused : carry.remembered;
  if (!f || in.new_nodes.empty()) return std::nullopt;
  std::optional<std::string> target;
  last_where(in.old_nodes, in.old_looked_at, [&](std::uint32_t i) {
    const commit::FlatNode& n = in.old_nodes[i];
    if (!n.interaction || !n.interaction->focus_successor) return false;
    if (in.old_exiting && in.old_exiting(i)) return false;
    if (commit::index_of_path(in.new_nodes, n.key_path)) return false;
    const auto k = standing_key(in, i);
    if (!k || !inside(*f, *k)) return false;
    target = successor_in(in.new_nodes, *n.interaction->focus_successor);
    return target.has_value();
  });
  return target;
}

// Whether a field asking for focus on arrival was already in the old tree.
bool was_old(const CarryInputs& in, std::string_view path, const void* identity) {
  return first_where(in.old_nodes, in.old_looked_at,
                     [&](std::uint32_t i) {
                       const commit::FlatNode& o = in.old_nodes[i];
                       return appears(o) && (o.key_path == path || (identity != nullptr && identity_of(o) == identity));
                     })
      .has_value();
}

// The focused element is a field that asks for focus on arrival.
bool focus_on_field(const CarryInputs& in) {
  if (!in.focused) return false;
  if (const auto i = commit::index_of_path(in.new_nodes, *in.focused))
    return !in.new_nodes[*i].inert && appears(in.new_nodes[*i]);
  return appears(parked_field(in.parked, *in.focused));
}

// A field asking for focus on arrival that has just arrived.
std::optional<std::string> arrival_target(const CarryInputs& in, const FocusCarry& carry) {
  const bool on_field = focus_on_field(in);
  const auto arrived = [&](std::string_view path, const void* identity) {
    return path != in.focused && !was_old(in, path, identity) && !(on_field && detached_holds(carry, identity));
  };
  const std::optional<std::uint32_t> j = first_where(in.new_nodes, in.new_looked_at, [&](std::uint32_t i) {
    const commit::FlatNode& n = in.new_nodes[i];
    return appears(n) && eligible(in.new_nodes, i) && arrived(n.key_path, identity_of(n));
  });
  if (j) return in.new_nodes[*j].key_path;
  for (const auto& [path, field] : in.parked)
    if (appears(field.get()) && arrived(path, identity_of(field.get()))) return path;
  return std::nullopt;
}

std::optional<std::string> first_asking(const CarryInputs& in) {
  const std::optional<std::uint32_t> j = first_where(in.new_nodes, in.new_looked_at, [&](std::uint32_t i) {
    return appears(in.new_nodes[i]) && eligible(in.new_nodes, i);
  });
  if (j) return in.new_nodes[*j].key_path;
  for (const auto& [path, field] : in.parked)
    if (appears(field.get())) return path;
  return std::nullopt;
}

// Without a successor or an arrival: the focus stays where it can, else the
// first field asking for it takes it.
std::optional<std::string> remaining_target(const CarryInputs& in) {
  if (!in.focused) return first_asking(in);
  if (const auto i = commit::index_of_path(in.new_nodes, *in.focused)) {
    const commit::FlatNode& n = in.new_nodes[*i];
    if (eligible(in.new_nodes, *i) && (takes_focus(n) || appears(n))) return in.focused;
  } else if (appears(parked_field(in.parked, *in.focused))) {
    return in.focused;
  }
  return first_asking(in);
}

bool carries_identity(const CarryInputs& in, const void* identity) {
  const auto carries = [&](std::uint32_t i) { return identity_of(in.new_nodes[i]) == identity; };
  if (first_where(in.new_nodes, in.new_looked_at, carries)) return true;
  for (const auto& [path, field] : in.parked)
    if (identity_of(field.get()) == identity) return true;
  return false;
}

}  // namespace

bool carry_looks_at(const commit::FlatNode& n) {
  return n.edit || (n.interaction && n.interaction->focus_successor) || focus::follows_focus_within(n);
}

void CarryLists::find_installed(const runtime::Runtime& rt, const commit::FlatList& installed,
                                std::uint64_t generation) {
  installed_ = installed_kept_.of(installed, generation, &rt.node_succession);
}

void CarryLists::find(const commit::FlatList& old_nodes, std::span<const commit::SpliceRun> runs,
                      const commit::FlatList& new_nodes) {
  // A placeholder holds none of the records the carry looks at: the installed list's
  // looked-at nodes that are still in place are the old list's.
  old_.clear();
  for (const std::uint32_t i : installed_)
    if (i < old_nodes.size() && carry_looks_at(old_nodes[i])) old_.push_back(i);
  if (carried_runs(runs, old_nodes.size(), new_nodes.size(), runs_)) {
    carry_kind(installed_, runs_, new_nodes, carry_looks_at, new_);
  } else {
    carry_kind({}, {}, new_nodes, carry_looks_at, new_);
  }
}

void note_detached(const CarryInputs& in, FocusCarry& carry) {
  first_where(in.old_nodes, in.old_looked_at, [&](std::uint32_t i) {
    const commit::FlatNode& o = in.old_nodes[i];
    if (!appears(o) || !o.edit->identity) return false;
    const void* id = o.edit->identity.get();
    if (commit::index_of_path(in.new_nodes, o.key_path) || carries_identity(in, id) || detached_holds(carry, id))
      return false;
    carry.detached.push_back(o.edit->identity);
    return false;
  });
}

std::optional<std::string> focus_target(const CarryInputs& in, const FocusCarry& carry) {
  if (auto t = arrival_target(in, carry)) return t;
  if (auto t = successor_target(in, carry)) return t;
  return remaining_target(in);
}

void trim_detached(const CarryInputs& in, FocusCarry& carry) {
  std::erase_if(carry.detached, [&](const std::weak_ptr<const void>& w) {
    const std::shared_ptr<const void> alive = w.lock();
    return !alive || carries_identity(in, alive.get());
  });
}

namespace {

// The focus moves on the new tree: its handlers and field upkeep read the
// runtime's list, so the new list stands in for the retained one meanwhile.
bool move_focus_on(runtime::Runtime& rt, commit::FlatList& new_nodes, std::optional<std::string> target,
                   const LookedAt& looked_at) {
  std::swap(rt.nodes, new_nodes);
  rt.key_state.exit_mask.valid = false;
  const bool fields_changed = focus::set_focus(rt, std::move(target), rt.key_state.focus.focus_visible, looked_at);
  std::swap(rt.nodes, new_nodes);
  rt.key_state.exit_mask.valid = false;
  return fields_changed;
}

// The focus is remembered while no pointer press is held: a press that
// clears the focus on its way leaves the focus it found.
void remember_focus(const runtime::Runtime& rt, FocusCarry& carry) {
  if (!rt.input.pointer.press) carry.remembered = rt.focused_key;
}

}  // namespace

bool carry_focus(runtime::Runtime& rt, const commit::FlatList& old_nodes, commit::FlatList& new_nodes,
                 const commit::EditStates& parked, FocusCarry& carry, const CarryLists* lists) {
  // A vanished element that is playing its exit decides nothing.
  const auto leaving = [&](std::uint32_t i) { return input::exit_mask::is_exiting_in(rt, old_nodes, i); };
  const LookedAt old_looked_at = lists ? LookedAt(lists->old_looked_at()) : std::nullopt;
  const LookedAt new_looked_at = lists ? LookedAt(lists->new_looked_at()) : std::nullopt;
  const CarryInputs in{.old_nodes = old_nodes,
                       .new_nodes = new_nodes,
                       .focused = rt.focused_key,
                       .parked = parked,
                       .old_exiting = leaving,
                       .old_looked_at = old_looked_at,
                       .new_looked_at = new_looked_at};
  note_detached(in, carry);
  std::optional<std::string> target = focus_target(in, carry);
  const bool moved = target != rt.focused_key;
  // The new list stands in place while the focus moves: the looked-at indices hold.
  const bool fields_changed = move_focus_on(rt, new_nodes, std::move(target), new_looked_at);
  pointer::let_go_of_removed(rt, new_nodes);
  remember_focus(rt, carry);
  trim_detached({.old_nodes = old_nodes,
                 .new_nodes = new_nodes,
                 .focused = rt.focused_key,
                 .parked = parked,
                 .old_looked_at = old_looked_at,
                 .new_looked_at = new_looked_at},
                carry);
  return moved || fields_changed;
}

}  // namespace kelp::runtime::focus_carry
