/*
 * Takes a signature of the window each step, compares it with the one from the last update, and
 * answers with nothing, with the moved scroll containers, or with a full build filtered by
 * fingerprints. Both building paths share the TreeState: the full build fills the sent nodes, the
 * previous table and the scroll container list, and the scroll path patches those same entries.
 * The scroll path therefore runs only once a full build has been made. Generation stamps let the
 * full build find and drop the entries that left the tree.
 */
#include "kelp/a11y/update.h"

#include <bit>

#include "kelp/a11y/fingerprint.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/runtime/runtime.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::a11y::tree {
namespace {

// Adds one mixed value per scrolling node, wrapping on overflow, so the order of the nodes does
// not matter. The id goes into each value so that two containers that swap their offsets normally
// still change the sum.
std::uint64_t scroll_sum(const runtime::Runtime& rt) {
  if (!rt.key_state.scroll_state) return 0;
  std::uint64_t sum = 0;
  for (const commit::FlatNode& n : rt.nodes) {
    const auto* s = rt.key_state.scroll_state(n.id);
    if (s == nullptr) continue;
    // Offsets enter as float bit patterns: x = 0 and y = 1 give the low word 0x3F800000 and a zero
    // high word.
    const auto x = std::bit_cast<std::uint32_t>(static_cast<float>(s->x.offset));
    const auto y = std::bit_cast<std::uint32_t>(static_cast<float>(s->y.offset));
    sum += (n.id * 0x9E3779B97F4A7C15ull) ^ ((static_cast<std::uint64_t>(x) << 32) | y);
  }
  return sum;
}

std::uint64_t focus_hash(const runtime::Runtime& rt) {
  std::uint64_t h = rt.focused_key ? hash_text(*rt.focused_key) : 0;
  // The link is counted from one, so that focus on link 0 (which flips bit 48) differs from focus
  // on no link at all.
  if (const auto link = rt.key_state.focus.focused_link) h ^= (static_cast<std::uint64_t>(*link) + 1) << 48;
  return h;
}

// The bubble's text and origin: a bubble that only changes size sends nothing.
std::uint64_t tooltip_hash(const runtime::Runtime& rt) {
  const auto& tip = rt.input.help.tooltip;
  if (!tip) return 0;
  return Fingerprint().text(tip->text).add(tip->rect[0]).add(tip->rect[1]).value();
}

// Element motion still moves nodes (presence, flights, animated frames): their
// bounds change without a commit, so only a full build sees them. Read from the
// motion store itself rather than from a copy the apply would keep.
bool motion_pending(const runtime::Runtime& rt) { return rt.motion && rt.motion->store.running_count() > 0; }

// Only the scroll containers, whose transforms carry the offsets.
TreeUpdate scroll_only(const runtime::Runtime& rt, TreeState& state) {
  TreeUpdate out;
  for (const ScrollContainerEntry& entry : state.scroll_containers) {
    // The index was recorded by the last full build, so it is checked against the present nodes
    // before use.
    if (entry.flat_index >= rt.nodes.size()) continue;
    const std::optional<node::Role> role = node::role_of(rt, entry.flat_index);
    if (!role) continue;
    const std::uint64_t id = element_id(rt.nodes[entry.flat_index].id);
    const auto sent = state.sent.find(id);
    const auto previous = state.previous.find(id);
    // An element without a cached copy cannot be patched and is left to a full build.
    if (sent == state.sent.end() || previous == state.previous.end()) continue;
    node::Node fresh = node::build(rt, entry.flat_index, *role, entry.place);
    // These fields are carried over from the sent node, so the comparison below does not take them
    // for changes.
    fresh.children = sent->second.children;
    fresh.size_of_set = sent->second.size_of_set;
    fresh.text_selection = sent->second.text_selection;
    if (!fresh.position_in_set) fresh.position_in_set = sent->second.position_in_set;
    // The next full build must rebuild it whatever its inputs say.
    previous->second.signature += 1;
    // A container that did not move adds no node, though its signature was already bumped. The
    // update may end up with no nodes and just the focus.
    if (fresh == sent->second) continue;
    sent->second = fresh;
    out.nodes.emplace_back(id, std::move(fresh));
  }
  const std::optional<std::uint64_t> focus = focus_id(rt);
  // The focus must name a node that was sent, otherwise it falls back to the root.
  out.focus = focus && state.sent.contains(*focus) ? *focus : kRootId;
  return out;
}

void keep(TreeState& state, std::uint64_t id) {
  if (const auto it = state.previous.find(id); it != state.previous.end()) it->second.generation = state.stamp;
}

// Works as mark and sweep: entries still in the tree get the new stamp, and what keeps an older
// one is erased at the end. The flags are computed first, while the previous table still holds the
// old fingerprints.
TreeUpdate full(const runtime::Runtime& rt, TreeState& state) {
  const A11yPlan plan = build(rt);
  const bool forced = state.full_update;
  const std::vector<std::uint8_t> changed = changed_items(plan.items, state, forced);
  std::vector<Emitted> emitted = emit(rt, plan, changed, state.name);
  state.full_update = false;
  // The stamp must move before the first keep, or old entries would look current. With the stamp
  // going from 4 to 5, an entry left at 4 is swept.
  ++state.stamp;
  for (const A11yItem& item : plan.items) keep(state, item.id);
  TreeUpdate out{.tree = forced ? std::optional<TreeInfo>(TreeInfo{}) : std::nullopt, .focus = plan.focus};
  out.nodes.reserve(emitted.size());
  for (Emitted& e : emitted) {
    state.previous.insert_or_assign(e.id, el::a11y::PreviousNode{.signature = e.fingerprint, .generation = state.stamp});
    // The cache takes its copy before the node is moved into the update.
    state.sent.insert_or_assign(e.id, e.node);
    out.nodes.emplace_back(e.id, std::move(e.node));
  }
  // The text runs of unchanged elements stay as they were sent.
  for (std::size_t k = 0; k < plan.items.size(); ++k) {
    if (changed[k] != 0) continue;
    const auto parent = state.sent.find(plan.items[k].id);
    if (parent == state.sent.end()) continue;
    for (const std::uint64_t child : parent->second.children) {
      // Runs are told by nonzero low 16 bits: child 0x30001 is kept here, while 0x30000 depends on
      // its own plan item.
      if ((child & 0xffff) != 0) keep(state, child);
    }
  }
  // Also drops the old runs of a changed element that were not emitted again. Both maps lose the
  // id together.
  std::erase_if(state.previous, [&](const auto& entry) {
    if (entry.second.generation == state.stamp) return false;
    state.sent.erase(entry.first);
    return true;
  });
  state.scroll_containers = plan.scroll_containers;
  return out;
}

}  // namespace

bool A11yWindowSignature::same_but_scroll(const A11yWindowSignature& o) const {
  // Levels the sum on a copy and compares the rest, so a field added to the signature takes part
  // without a change here.
  A11yWindowSignature a = *this;
  a.scroll_sum = o.scroll_sum;
  return a == o;
}

void TreeState::force(std::string title) {
  full_update = true;
  // An empty animating tells update that no tree was built, so the old signature cannot suppress
  // the next one.
  signature.animating.reset();
  name = std::move(title);
}

A11yWindowSignature signature_of(const runtime::Runtime& rt) {
  return {.commit_generation = rt.commit_generation,
          .scroll_sum = scroll_sum(rt),
          .focus = focus_hash(rt),
          .title = rt.description.title.empty() ? 0 : hash_text(rt.description.title),
          .tooltip = tooltip_hash(rt),
          .width = std::bit_cast<std::uint32_t>(rt.viewport[0]),
          .height = std::bit_cast<std::uint32_t>(rt.viewport[1]),
          .scale = std::bit_cast<std::uint32_t>(rt.scale),
          .animating = rt.animating};
}

// The flags run parallel to the items: full reads changed[k] for the k-th plan item.
std::vector<std::uint8_t> changed_items(std::span<const A11yItem> items, const TreeState& state, bool forced) {
  std::vector<el::a11y::AccessibilityNodeSummary> summaries;
  summaries.reserve(items.size());
  for (const A11yItem& item : items) summaries.push_back({.id = item.id, .signature = item.fingerprint});
  std::vector<std::uint8_t> flags;
  flags.reserve(items.size());
  el::a11y::change_flags(summaries, forced, state.previous, flags);
  return flags;
}

std::optional<TreeUpdate> update(const runtime::Runtime& rt, std::optional<TreeState>& state) {
  if (!state || rt.nodes.empty()) return std::nullopt;
  const A11yWindowSignature now = signature_of(rt);
  const A11yWindowSignature before = state->signature;
  const bool built = !state->full_update && before.animating.has_value();
  if (built && now == before) return std::nullopt;
  state->signature = now;
  // Running motion turns even a pure scroll into a full build. A flip of animating differs in more
  // than the scroll, so it leads to a full build too.
  if (built && !motion_pending(rt) && now.same_but_scroll(before)) return scroll_only(rt, *state);
  return full(rt, *state);
}

}  // namespace kelp::a11y::tree
