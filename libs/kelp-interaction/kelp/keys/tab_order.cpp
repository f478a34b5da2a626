/*
 * Works out which nodes the keyboard can reach and in what order, from a flat node list linked by
 * parent indexes. The Tab order is made in three steps: collect the candidates in document order,
 * keep one stop for each composite, then sort positive tab indexes to the front. A composite's
 * items are collected separately; paging and type-ahead take a list of items with a current
 * position and answer with a position in that list, not a node index. Type-ahead keeps its typed
 * text in the key state between calls.
 */
#include "kelp/keys/tab_order.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>

#include "kelp/commit/flat_node.h"
#include "kelp/el/case_transform.h"
#include "kelp/el/control.h"
#include "kelp/el/visual.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/focusable.h"
#include "kelp/keys/focus.h"
#include "kelp/input/node_facts.h"
#include "kelp/window/runtime_keys.h"
#include "kelp/window_state/window_state.h"

namespace kelp::focus {
namespace {

using commit::FlatNode;

constexpr float kPageTolerance = 0.5f;

bool is_list_like(std::string_view role) {
  return role == "list" || role == "tree" || role == "grid" || role == "listbox";
}

// An index below 1 sorts after the positive ones: indexes 0, 2, 1, 0 come out as 1, 2, 0, 0, and
// the stable sort keeps the two zeros in document order.
std::int32_t tab_key(const FlatNode& n) {
  const std::int32_t t = input::node_facts::interaction_of(n).tab_index;
  return t >= 1 ? t : std::numeric_limits<std::int32_t>::max();
}

// Which candidate each composite keeps: the focused one, else the first
// current item, else the first.
// Ordered: a higher rank takes the stop from a lower one.
enum class StopRank : std::uint8_t { FirstMember, CurrentItem, Focused };

struct Stop {
  std::uint32_t chosen = 0;
  StopRank rank = StopRank::FirstMember;
};

StopRank stop_rank(const window_state::WindowState& rt, const FlatNode& n) {
  if (rt.focused_key && n.key_path == *rt.focused_key) return StopRank::Focused;
  return input::node_facts::interaction_of(n).current_item != 0 ? StopRank::CurrentItem : StopRank::FirstMember;
}

std::vector<std::uint32_t> one_stop_per_composite(const window_state::WindowState& rt, std::span<const std::uint32_t> cands) {
  std::vector<std::optional<std::uint32_t>> owner(cands.size());
  std::unordered_map<std::uint32_t, Stop> stops;
  for (std::size_t k = 0; k < cands.size(); ++k) {
    owner[k] = composite_ancestor(rt.nodes, cands[k]);
    if (!owner[k]) continue;
    const StopRank rank = stop_rank(rt, rt.nodes[cands[k]]);
    const auto [it, fresh] = stops.try_emplace(*owner[k], Stop{.chosen = cands[k], .rank = rank});
    // Strictly higher, so the earliest of equals stays: with ranks FirstMember, CurrentItem,
    // CurrentItem the second candidate is kept.
    if (!fresh && rank > it->second.rank) it->second = Stop{.chosen = cands[k], .rank = rank};
  }
  std::vector<std::uint32_t> kept;
  kept.reserve(cands.size());
  for (std::size_t k = 0; k < cands.size(); ++k) {
    // The second pass filters the original list, so document order stays and nodes outside a
    // composite pass through.
    if (!owner[k] || stops.at(*owner[k]).chosen == cands[k]) kept.push_back(cands[k]);
  }
  return kept;
}

// The height of the nearest scroll container above the node; none: unbounded.
std::optional<float> page_height(const window_state::WindowState& rt, std::uint32_t node) {
  for (std::optional<std::uint32_t> p = input::node_facts::node_at(rt.nodes, node).parent; p; p = rt.nodes[*p].parent) {
    const el::VisualRecord* v = rt.nodes[*p].visual_record();
    if (v != nullptr && v->scrolls()) return rt.nodes[*p].height();
  }
  return std::nullopt;
}

// Without a scroll container everything fits. With a height of 100, an extent of 100.4 is within
// the tolerance and 100.6 is not.
bool fits(std::optional<float> h, float extent) { return !h || extent <= *h + kPageTolerance; }

std::vector<std::string_view> characters(std::string_view s) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < s.size();) {
    // Each piece takes at least one byte, so the loop moves on even at a stray continuation byte.
    // Bytes of the form 10xxxxxx belong to the character before: C3 A9 becomes one view of two
    // bytes. The views borrow from the input.
    std::size_t n = 1;
    while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// True for empty text as well; type_ahead rules that case out before it takes the first character.
bool one_character_repeated(std::string_view s) {
  const std::vector<std::string_view> cs = characters(s);
  return std::all_of(cs.begin(), cs.end(), [&](std::string_view c) { return c == cs.front(); });
}

std::string lower(std::string_view text) {
  return el::text_case::case_transform(el::TextCase::Lower, std::string(text)).shown;
}

bool label_starts_with(const FlatNode& n, std::string_view needle) {
  const el::VisualRecord* v = n.visual_record();
  if (v == nullptr || !v->label) return false;
  return lower(*v->label).starts_with(needle);
}

}  // namespace

std::vector<std::uint32_t> tab_candidates(const window_state::WindowState& rt) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    const FlatNode& n = rt.nodes[i];
    // A negative tab index takes a node out of the Tab order, but composite_items does not look at
    // it, so such a node can still be one of a composite's items.
    if (input::node_facts::focus_candidate(n) && input::node_facts::interaction_of(n).tab_index >= 0 && input::is_focusable(rt, i)) out.push_back(i);
  }
  return out;
}

std::vector<std::uint32_t> tab_order(const window_state::WindowState& rt) {
  std::vector<std::uint32_t> order = one_stop_per_composite(rt, tab_candidates(rt));
  const auto by_key = [&](std::uint32_t a, std::uint32_t b) { return tab_key(rt.nodes[a]) < tab_key(rt.nodes[b]); };
  // Most windows use no positive tab index: document order is the order.
  if (!std::is_sorted(order.begin(), order.end(), by_key)) std::stable_sort(order.begin(), order.end(), by_key);
  return order;
}

void drop_composite_items(std::vector<std::uint32_t>& order, const window_state::WindowState& rt) {
  std::erase_if(order, [&](std::uint32_t i) {
    const FlatNode& n = rt.nodes[i];
    if (n.edit || input::node_facts::interaction_of(n).on_key) return false;
    const std::optional<std::uint32_t> c = composite_ancestor(rt.nodes, i);
    return !c || !is_list_like(rt.nodes[*c].role);
  });
}

std::optional<std::uint32_t> composite_ancestor(std::span<const commit::FlatNode> nodes, std::uint32_t node) {
  // Starts at the parent, so a composite is not its own ancestor, and stops at the nearest one.
  for (std::optional<std::uint32_t> p = input::node_facts::node_at(nodes, node).parent; p; p = input::node_facts::node_at(nodes, *p).parent) {
    if (input::node_facts::interaction_of(nodes[*p]).composite != 0) return p;
  }
  return std::nullopt;
}

bool is_composite_role(std::string_view role) { return is_list_like(role) || role == "menu"; }

std::vector<std::uint32_t> composite_items(const window_state::WindowState& rt, std::uint32_t composite) {
  std::vector<std::uint32_t> out;
  // Relies on descendants following their composite in the node list. Items of a nested composite
  // belong to that one and are left out.
  for (std::uint32_t i = composite + 1; i < rt.nodes.size(); ++i) {
    if (input::node_facts::focus_candidate(rt.nodes[i]) && composite_ancestor(rt.nodes, i) == composite && input::is_focusable(rt, i)) {
      out.push_back(i);
    }
  }
  return out;
}

bool arrow_container(const window_state::WindowState& rt, std::uint32_t node) {
  const FlatNode& n = input::node_facts::node_at(rt.nodes, node);
  const std::optional<std::uint32_t> link = rt.key_state.focus.focused_link;
  if (link && n.text && *link < n.text->links.size()) return true;
  if (input::node_facts::interaction_of(n).keeps_arrows != 0) return true;
  const std::optional<std::uint32_t> c = composite_ancestor(rt.nodes, node);
  return c && is_composite_role(rt.nodes[*c].role);
}

std::size_t page_step(const window_state::WindowState& rt, std::span<const std::uint32_t> items, std::size_t current,
                      bool forward) {
  // Needs a non-empty list: with zero items the subtraction would wrap.
  const std::size_t last = items.size() - 1;
  const FlatNode& cur = input::node_facts::node_at(rt.nodes, items[current]);
  const std::optional<float> h = page_height(rt, items[current]);
  const bool cur_fits = fits(h, cur.rect.y1 - cur.rect.y0);
  if (forward) {
    // Measures from the current item's top to the later one's bottom. With a height of 100 and
    // rows of 30, the extents from row 0 are 60, 90 and 120, so i stops at 2. A current item
    // taller than the page skips the loop and moves one step.
    std::size_t i = current;
    while (cur_fits && i < last && fits(h, rt.nodes[items[i + 1]].rect.y1 - cur.rect.y0)) ++i;
    return i > current ? i : std::min(current + 1, last);
  }
  // Mirrors the forward case, from the current bottom up to the earlier top; at the first item it
  // stays at 0.
  std::size_t i = current;
  while (cur_fits && i > 0 && fits(h, cur.rect.y1 - rt.nodes[items[i - 1]].rect.y0)) --i;
  return i < current ? i : (current == 0 ? 0 : current - 1);
}

std::optional<std::size_t> type_ahead(window_state::WindowState& rt, std::span<const std::uint32_t> items,
                                      std::size_t current, std::string_view text) {
  window_state::TypeAhead& t = rt.key_state.focus.type_ahead;
  const double now = rt.clock;
  // A gap of exactly 1.0 on the clock still extends the typed text; a longer one starts it afresh.
  if (now - t.last > 1.0) t.typed.clear();
  t.last = now;
  t.typed += lower(text);
  if (t.typed.empty() || items.empty()) return std::nullopt;
  if (one_character_repeated(t.typed)) {
    const std::string_view needle = characters(t.typed).front();
    // Repeating one character cycles: with four items and current 2, the positions tried are 3, 0,
    // 1, 2, so the current item comes last.
    for (std::size_t k = 1; k <= items.size(); ++k) {
      const std::size_t at = (current + k) % items.size();
      if (label_starts_with(rt.nodes[items[at]], needle)) return at;
    }
    return std::nullopt;
  }
  // Longer text searches from the top whatever the current position, so the first matching label
  // wins.
  for (std::size_t at = 0; at < items.size(); ++at) {
    if (label_starts_with(rt.nodes[items[at]], t.typed)) return at;
  }
  return std::nullopt;
}

bool press_default(window_state::WindowState& rt, runtime::Tx& tx) {
  // Goes backwards, so the last usable default in the list wins. The test comes before the
  // decrement, which ends the unsigned countdown at 0.
  for (std::uint32_t i = static_cast<std::uint32_t>(rt.nodes.size()); i-- > 0;) {
    const FlatNode& n = rt.nodes[i];
    const el::TxHandler& press = input::handlers_of(n).on_press;
    if (input::node_facts::interaction_of(n).default_action == 0 || !press || !input::is_focusable(rt, i)) continue;
    // A held key is used up without pressing again.
    if (tx.repeat) return true;
    if (window::interaction_tracing(rt)) rt.interaction_log.push("default " + n.key_path);
    const el::TxHandler handler = press;  // kept while it runs
    handler(rt.handler_states(), tx);
    return true;
  }
  return false;
}

}  // namespace kelp::focus
