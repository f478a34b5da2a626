/*
 * Turns laid-out nodes into the rectangles that views and handlers are told about. Both paths rest
 * on node_rect, which corrects a node's layout place for scrolling and for anchored placement. For
 * reads, settle_reads passes each view run's keys through answer_queries, which compares fresh
 * answers with the stored ones and so decides whether the view runs again. For layout handlers,
 * collect_changes compares window rectangles with the last reported ones and queues the
 * differences.
 */
#include "kelp/runtime/reads/layout_reads.h"

#include <algorithm>

#include "kelp/commit/flat_node.h"
#include "kelp/el/handlers.h"
#include "kelp/el/visual.h"
#include "kelp/runtime/cx.h"
#include "kelp/runtime/index/flat_keys.h"
#include "kelp/runtime/index/kept_nodes.h"
#include "kelp_layout/anchor/place.h"

namespace kelp::runtime::layout_read {
namespace {

bool anchored(const commit::FlatNode& node) { return node.anchor_key().has_value(); }

// The first node before `before` whose own key has the bytes of `key`.
std::optional<std::uint32_t> anchor_target(std::span<const commit::FlatNode> nodes, std::string_view key,
                                           std::uint32_t before) {
  // Only nodes ahead of the anchored one are searched, so an element cannot anchor to itself or to
  // its own descendants, and of several equal keys the first wins.
  for (std::uint32_t i = 0; i < before; ++i) {
    if (nodes[i].key && *nodes[i].key == key) return i;
  }
  return std::nullopt;
}

struct Shift {
  float x = 0, y = 0;
};

// The scroll offsets of n's ancestors up to, and including, the first anchored one.
Shift ancestor_scroll(const ReadScene& scene, std::span<const commit::FlatNode> nodes, std::uint32_t n) {
  Shift sum;
  const commit::FlatNode& node = nodes[n];
  // An anchored node takes no scroll here: its placement already gives its final position, and
  // scroll applied on top would move it away from its anchor.
  if (!node.parent || anchored(node) || !scene.scroll_offset) return sum;
  std::uint32_t a = *node.parent;
  while (true) {
    const commit::FlatNode& an = nodes[a];
    if (const std::optional<ScrollOffset> s = scene.scroll_offset(an.id)) {
      sum.x += static_cast<float>(s->x);
      sum.y += static_cast<float>(s->y);
    }
    // The anchored ancestor's own offset is counted, as it moves the content inside it, but
    // nothing further out is, because its placement replaces its laid-out position.
    if (!an.parent || anchored(an)) return sum;
    a = *an.parent;
  }
}

// How far the anchored element at or above n was moved from its laid-out place by its
// placement against its anchor as shown.
Shift anchor_shift(const ReadScene& scene, std::span<const commit::FlatNode> nodes, std::uint32_t n, bool window) {
  std::uint32_t j = n;
  while (!anchored(nodes[j])) {
    if (!nodes[j].parent) return {};
    j = *nodes[j].parent;
  }
  const commit::FlatNode& jn = nodes[j];
  // Node 0 has no earlier node that could be its anchor.
  if (j == 0) return {};
  const std::optional<std::uint32_t> t = anchor_target(nodes, *jn.anchor_key(), j);
  if (!t) return {};
  const commit::Rect shown = scene.visual_rect ? scene.visual_rect(nodes, *t, window) : nodes[*t].rect;
  const kelp_layout::anchor::Point placed = kelp_layout::anchor::place(
      jn.visual->anchor, shown, jn.width(), jn.height(), scene.window_width, scene.window_height);
  // The shift carries everything below the anchored element along: laid out at x 10 and placed at
  // 50, it gives 40, so a child laid out at 15 lands at 55.
  return {placed.x - jn.rect.x0, placed.y - jn.rect.y0};
}

bool reads_selection(const std::vector<LayoutRead>& reads) {
  return std::ranges::any_of(reads, [](const LayoutRead& r) { return r.key == kSelectionKey; });
}

// The selection rectangles of a node set: its ranges' rectangles in the nodes whose key
// paths equal theirs.
std::vector<el::Rect> range_rects(const ReadScene& scene, const NodeSet& set) {
  std::vector<el::Rect> out;
  if (!scene.range_rects) return out;
  for (const SelectedRange& r : set.ranges) {
    const auto node = std::ranges::find(set.nodes, r.key_path, &commit::FlatNode::key_path);
    // A range whose node is gone from this set adds no rectangles.
    if (node == set.nodes.end()) continue;
    const auto index = static_cast<std::uint32_t>(node - set.nodes.begin());
    std::ranges::move(scene.range_rects(set.nodes, index, r.start, r.end), std::back_inserter(out));
  }
  return out;
}

std::vector<el::Rect> installed_selection(const ReadScene& scene) {
  return scene.selection_rects ? scene.selection_rects() : std::vector<el::Rect>{};
}

bool answers_changed(const LayoutReads& stored, const std::vector<LayoutRead>& reads, const std::vector<Answer>& fresh,
                     const std::optional<std::vector<el::Rect>>& selection) {
  // With nothing stored, the view has run without answers, so any read counts as a change.
  if (stored.answers.empty()) return true;
  for (std::size_t i = 0; i < reads.size(); ++i) {
    const auto found = stored.answers.find(std::string_view(reads[i].key));
    if (found == stored.answers.end() || reads[i].changed(found->second, fresh[i])) return true;
  }
  // Reached only when each key read has a stored answer. The selection key is stored together with
  // its rectangles, so the pointer is set here.
  return selection && rects_moved(*selection, *stored.selection_rects);
}

void store(LayoutReads& stored, const std::vector<LayoutRead>& reads, std::vector<Answer>& fresh,
           std::optional<std::vector<el::Rect>>& selection) {
  // A new list is made instead of editing the old one, so whoever still shares the old pointer
  // keeps an unchanged list. The move empties the fresh list, so comparing has to come first.
  if (selection) stored.selection_rects = std::make_shared<const std::vector<el::Rect>>(std::move(*selection));
  for (std::size_t i = 0; i < reads.size(); ++i) {
    const auto found = stored.answers.find(std::string_view(reads[i].key));
    if (found != stored.answers.end()) {
      found->second = fresh[i];
    } else {
      stored.answers.emplace(reads[i].key, fresh[i]);
    }
  }
}

// The shared empty list: no block is taken for a selection that is not there.
void clear_selection(LayoutReads& stored) { stored.selection_rects = no_selection_rects(); }

}  // namespace

el::Rect node_rect(const ReadScene& scene, std::span<const commit::FlatNode> nodes, std::uint32_t n, bool window) {
  const commit::FlatNode& node = nodes[n];
  const Shift scrolled = window ? ancestor_scroll(scene, nodes, n) : Shift{};
  const Shift shift = anchor_shift(scene, nodes, n, window);
  // Scroll is subtracted and the anchor shift added: x 100 with scroll 30 and shift 5 gives an
  // offset of 25 and a result of 75. The size stays as laid out.
  const float ox = scrolled.x - shift.x;
  const float oy = scrolled.y - shift.y;
  return {.x = node.rect.x0 - ox, .y = node.rect.y0 - oy, .width = node.width(), .height = node.height()};
}

Answer answer_one(const ReadScene& scene, std::span<const commit::FlatNode> nodes, const kelp_layout::KeyIndex* index,
                  std::string_view key) {
  // The selection has a list of rectangles, stored apart, so its single answer stays empty.
  if (key == kSelectionKey) return std::nullopt;
  const bool window = key.starts_with(kWindowPrefix);
  if (window) key.remove_prefix(kWindowPrefix.size());
  // An element with this key wins over an anchor rectangle of the same name.
  if (const std::optional<std::uint32_t> n = find_element(index, nodes, key)) return node_rect(scene, nodes, *n, window);
  if (!scene.anchor_rect) return std::nullopt;
  const std::optional<AnchorHit> hit = scene.anchor_rect(index, nodes, key);
  if (!hit) return std::nullopt;
  // The anchor rectangle keeps its distance from its holder: at x 30 in a holder laid out at 10
  // and shown at 60, it is answered at 80.
  const el::Rect r = node_rect(scene, nodes, hit->node, window);
  const commit::FlatNode& holder = nodes[hit->node];
  return el::Rect{.x = hit->rect.x0 - holder.rect.x0 + r.x,
                  .y = hit->rect.y0 - holder.rect.y0 + r.y,
                  .width = hit->rect.x1 - hit->rect.x0,
                  .height = hit->rect.y1 - hit->rect.y0};
}

bool answer_queries(ReadState& state, std::optional<std::vector<LayoutRead>> given, std::optional<NodeSet> set,
                    bool final) {
  // Registered reads are moved out here and put back at the end, so they stay registered whatever
  // the outcome.
  std::vector<LayoutRead> reads = given ? std::move(*given) : std::exchange(state.reads.reads, {});
  const std::size_t r = reads.size();
  kelp_layout::KeyIndex temporary;
  const kelp_layout::KeyIndex* index = nullptr;
  // The runtime's index describes the installed nodes and cannot serve another set. Nine reads or
  // more get a temporary index; up to eight are looked up with a null one.
  if (set && r > 8) {
    key_index::build(temporary, FlatKeys(set->nodes));
    index = &temporary;
  } else if (!set) {
    index = index_for_reads(state.index, state.installed, state.installed_stamp, r);
  }
  const std::span<const commit::FlatNode> nodes = set ? set->nodes : state.installed;
  std::vector<Answer> fresh;
  fresh.reserve(r);
  for (const LayoutRead& read : reads) fresh.push_back(answer_one(state.scene, nodes, index, read.key));
  std::optional<std::vector<el::Rect>> selection;
  if (reads_selection(reads)) selection = set ? range_rects(state.scene, *set) : installed_selection(state.scene);
  bool changed = false;
  if (r > 0) {
    changed = answers_changed(state.reads, reads, fresh, selection);
    // An unchanged pass leaves the stored answers alone, so the next comparison is still against
    // what the view was last given.
    if (changed || final) store(state.reads, reads, fresh, selection);
  }
  state.reads.reads = std::move(reads);
  return changed;
}

void settle_reads(ReadState& state, const SettleSteps& steps) {
  std::vector<LayoutRead> reads = steps.take_reads();
  if (reads.empty()) {
    // A view that reads nothing drops its old answers, so a later first read counts as changed.
    state.reads.reads.clear();
    state.reads.answers.clear();
    clear_selection(state.reads);
    return;
  }
  bool changed = answer_queries(state, std::move(reads), steps.nodes(), false);
  if (changed) {
    steps.install_and_rerun();
    // The reads are taken again because the rerun view may have asked for other keys.
    changed = answer_queries(state, steps.take_reads(), steps.nodes(), false);
  }
  if (changed) {
    steps.install_and_rerun();
    // The last pass stores its answers even if unchanged, and its result is ignored: a view whose
    // layout keeps reacting to its own reads stops here.
    answer_queries(state, steps.take_reads(), steps.nodes(), true);
  }
  state.reads.drop_unread();
  // Tested after the unread answers are dropped, so that a selection no longer read gives up its
  // rectangles too.
  if (!state.reads.answers.contains(kSelectionKey)) clear_selection(state.reads);
}

void refresh_answers(ReadState& state) {
  if (state.reads.answers.empty()) return;
  const kelp_layout::KeyIndex* index =
      index_for_reads(state.index, state.installed, state.installed_stamp, state.reads.answers.size());
  // Keys and registered reads stay as they are, and nothing is compared: the coming view run
  // simply sees current values.
  for (auto& [key, answer] : state.reads.answers) answer = answer_one(state.scene, state.installed, index, key);
  if (state.reads.answers.contains(kSelectionKey)) {
    state.reads.selection_rects = std::make_shared<const std::vector<el::Rect>>(installed_selection(state.scene));
  }
}

bool watches_layout(const commit::FlatNode& node) {
  return node.handlers && (node.handlers->on_layout_tx || node.handlers->on_drawn_layout_tx);
}

bool collect_changes(LayoutChanges& changes, const ReadScene& scene, std::span<const commit::FlatNode> nodes,
                     const ChangeSteps& steps, bool silent, bool drawn) {
  return collect_changes(changes, scene, nodes, nodes_of_kind(nodes, watches_layout), steps, silent, drawn);
}

bool collect_changes(LayoutChanges& changes, const ReadScene& scene, std::span<const commit::FlatNode> nodes,
                     std::span<const std::uint32_t> watchers, const ChangeSteps& steps, bool silent, bool drawn) {
  // The last baseline becomes the one compared with; the new one is filled into the
  // storage of the one before, so a window without such handlers takes no heap block.
  std::unordered_map<commit::NodeId, el::Rect>& old = changes.spare[drawn];
  std::unordered_map<commit::NodeId, el::Rect>& fresh = changes.baseline[drawn];
  old.swap(fresh);
  fresh.clear();
  fresh.reserve(old.size());
  bool queued = false;
  for (const std::uint32_t i : watchers) {
    const commit::FlatNode& node = nodes[i];
    // The list mixes nodes with either handler, while one pass serves a single kind.
    if (!node.handlers || !(drawn ? node.handlers->on_drawn_layout_tx : node.handlers->on_layout_tx)) continue;
    // A leaving node also gets no entry in the new baseline, so it would be reported afresh if it
    // stopped leaving.
    if (steps.is_exiting && steps.is_exiting(i)) continue;
    el::Rect rect = node_rect(scene, nodes, i, true);
    if (drawn) {
      rect.x += changes.origin_x;
      rect.y += changes.origin_y;
    }
    // A node without an earlier report is queued whatever its place. With a last report at 10, a
    // move to 10.3 keeps 10 as the baseline, so 10.6 then counts as a move of 0.6.
    const auto before = old.find(node.id);
    if (!silent && before != old.end() && !moved(before->second, rect)) {
      fresh.emplace(node.id, before->second);  // small moves add up against the last report
      continue;
    }
    if (!silent) {
      steps.queue(drawn, node.key_path, rect);
      queued = true;
    }
    // A silent pass records the new place too, so that move is not reported later.
    fresh.emplace(node.id, rect);
  }
  return queued;
}

bool set_window_origin(LayoutChanges& changes, std::int32_t& streak, float x, float y, const ReadScene& scene,
                       std::span<const commit::FlatNode> nodes, const ChangeSteps& steps) {
  return set_window_origin(changes, streak, x, y, scene, nodes, nodes_of_kind(nodes, watches_layout), steps);
}

bool set_window_origin(LayoutChanges& changes, std::int32_t& streak, float x, float y, const ReadScene& scene,
                       std::span<const commit::FlatNode> nodes, std::span<const std::uint32_t> watchers,
                       const ChangeSteps& steps) {
  if (x == changes.origin_x && y == changes.origin_y) return false;
  // The new origin must be stored before collecting, which adds it to each drawn rectangle.
  changes.origin_x = x;
  changes.origin_y = y;
  streak = 0;
  // Only the drawn baseline is compared: rectangles within the window do not depend on where the
  // window is.
  return collect_changes(changes, scene, nodes, watchers, steps, false, true);
}

}  // namespace kelp::runtime::layout_read
