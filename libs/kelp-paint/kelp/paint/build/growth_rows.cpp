/*
 * Computes, ahead of painting, where the rows of growing lists sit, how tall they are shown and
 * how much of each is revealed. build_growth_tables resets the tables and lays out each list's
 * rows with a running cursor. Pushes are gathered on the way and applied afterwards, because the
 * row pass assigns offsets while a push adds to them. The last step erases entries from the
 * caller's row_keys map, so a build changes its input.
 */
#include "kelp/paint/build/growth_rows.h"

#include <cmath>

#include "base/fatal.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"
#include "kelp/paint/build/clip_math.h"

namespace kelp::paint::build {

namespace {

std::optional<std::size_t> index_of(const GrowthWorld& w, commit::NodeId id, std::size_t n) {
  if (!w.index_of) return std::nullopt;
  const auto it = w.index_of->find(id);
  if (it == w.index_of->end()) return std::nullopt;
  // The result is used to subscript the tables unchecked, so an entry past the list's end stops
  // here; an unknown id is merely skipped by the callers.
  if (it->second >= n) base::fatal("node index outside the node list");
  return it->second;
}

bool gets_reveal(const el::GrowthSpec& spec, const GrowthTrack& t, float fit, bool over) {
  if (spec.fit_only) {
    if (t.fit_to_layout || t.hold || !spec.reveal_on_change) return false;
  } else if (!spec.reveal_on_change) {
    return false;
  }
  // The 0.01 slack keeps float noise from counting as movement. A row opening from 10 to 30
  // passes; one closing from 30 to 10 passes only when reserved is non-zero.
  return t.target - 0.01f > t.value || t.reveal_floor > 0.01f || fit > 0.01f || over ||
         (t.value > t.target + 0.01f && t.reserved != 0);
}

void lay_rows(std::span<const commit::FlatNode> nodes, const GrowthWorld& w, const GrowthList& list,
              std::size_t i, const el::GrowthSpec& spec, GrowthTables& out) {
  const double g = static_cast<double>(w.scale) * 64.0;
  float base = 0;
  if (w.stack_offsets) {
    const auto it = w.stack_offsets->find(nodes[i].key_path);
    if (it != w.stack_offsets->end()) base = it->second;
  }
  // Only the list's own offset is snapped, at scale 2 to steps of 1/128 point; the cursor below
  // uses the unrounded base.
  out.offset[i] = static_cast<float>(std::round(base * g) / g);
  float cursor = list.start - base;
  bool first = true;
  if (w.tracks) {
    for (const commit::NodeId r : list.rows) {
      const auto tt = w.tracks->find(r);
      // A row without a track adds neither height nor gap, and leaves `first` as it was.
      if (tt == w.tracks->end()) continue;
      const GrowthTrack& t = tt->second;
      if (!first) cursor += list.gap;
      const auto st = list.row_starts.find(r);
      const float start = st == list.row_starts.end() ? 0.0f : st->second;
      if (const auto j = index_of(w, r, nodes.size())) {
        // The base cancels out here, as the cursor began at start - base, but it stays subtracted
        // in the list's height.
        out.offset[*j] = cursor - (start - base);
        out.height[*j] = t.value;
        const float laid = nodes[*j].height();
        const float fit = t.fit_to_layout ? std::fmax(0.0f, laid - t.target) : 0.0f;
        const bool over = list.overflow.contains(r) && laid > t.value + 0.01f;
        if (gets_reveal(spec, t, fit, over)) {
          out.reveal[*j] = nan_max(nan_max(t.reveal_floor, nan_min(fit, spec.reveal_limit)),
                                   over ? spec.reveal_limit : 0.0f);
        }
        const float p = t.push ? std::fmax(t.push_slope * t.value + t.push_offset, 0.0f) : 0.0f;
        if (p > 0) out.pushes.emplace_back(*j, p);
      }
      // A tracked row takes its space even when it has no flat node.
      cursor += t.value;
      first = false;
    }
  }
  out.height[i] = cursor + list.trailing;
  for (const auto& [id, amount] : list.extra_shifts) {
    if (const auto k = index_of(w, id, nodes.size())) out.offset[*k] += amount;
  }
}

void apply_pushes(std::span<const commit::FlatNode> nodes, const GrowthWorld& w, GrowthTables& out) {
  const std::size_t n = nodes.size();
  for (const auto& [p, v] : out.pushes) {
    std::size_t q = p + 1;
    // Relies on descendants directly following their parent: the scan ends at the first node whose
    // parent lies before p, leaving q as the end of the subtree.
    for (; q < n && nodes[q].parent && *nodes[q].parent >= p; ++q) {
      if (*nodes[q].parent == p) out.offset[q] -= v;
    }
    if (!w.row_keys || !w.key_index) continue;
    const auto rk = w.row_keys->find(nodes[p].id);
    if (rk == w.row_keys->end()) continue;
    const auto id = w.key_index->find(rk->second);
    if (id == w.key_index->end()) continue;
    // Gives the kept node its shift back, if it lies inside this row.
    if (const auto k = index_of(w, id->second, n); k && p < *k && *k < q) out.offset[*k] += v;
  }
}

void trim_row_keys(std::span<const commit::FlatNode> nodes, const GrowthWorld& w, const GrowthTables& out) {
  if (!w.row_keys || w.row_keys->empty()) return;
  std::unordered_set<commit::NodeId> keep;
  for (const auto& [p, v] : out.pushes) keep.insert(nodes[p].id);
  std::erase_if(*w.row_keys, [&](const auto& e) { return !keep.contains(e.first); });
}

}  // namespace

bool growth_moving(const GrowthTrack& t) {
  // A row that crosses its target at speed still counts as moving.
  return std::fabs(t.value - t.target) > 0.0078125f || std::fabs(t.velocity) > 0.5f || t.reveal_floor > 0.01f;
}

void build_growth_tables(std::span<const commit::FlatNode> nodes, const GrowthWorld& world, GrowthTables& out) {
  const std::size_t n = nodes.size();
  out.offset.assign(n, 0.0f);
  out.height.assign(n, -1.0f);
  out.reveal.assign(n, -1.0f);
  out.pushes.clear();
  for (const GrowthList& list : world.lists) {
    const auto i = index_of(world, list.node, n);
    if (!i) continue;
    const commit::FlatNode& node = nodes[*i];
    if (!node.visual || !node.visual->growth) continue;
    lay_rows(nodes, world, list, *i, *node.visual->growth, out);
  }
  apply_pushes(nodes, world, out);
  trim_row_keys(nodes, world, out);
}

}  // namespace kelp::paint::build
