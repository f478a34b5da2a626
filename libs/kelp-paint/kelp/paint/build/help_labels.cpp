/*
 * Finds which parts of the frame's help regions are still uncovered and pairs each part with its
 * text. help_labels starts from a region's bounds and cuts away the hit regions recorded after it,
 * one by one, leaving out those that belong to the region's own node or its descendants.
 * HelpLookup answers the questions about nodes: id to flat index, whether a node is excluded, and
 * its turned bounds.
 */
#include "kelp/paint/build/help_labels.h"

#include <algorithm>

#include "base/fatal.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/text_body.h"
#include "kelp/el/unit_separators.h"

namespace kelp::paint::build {

namespace {

// The comparisons are strict, so rects that only share an edge do not overlap.
bool overlaps(const Vec4& a, const Vec4& b) { return a.z > b.x && b.z > a.x && a.w > b.y && b.w > a.y; }

}  // namespace

std::vector<Vec4> rect_subtract(const Vec4& r, const Vec4& cut) {
  // Written as a negated test so that a NaN coordinate leaves the rect whole.
  if (!(r.x < cut.z && cut.x < r.z && r.y < cut.w && cut.y < r.w)) return {r};
  // The side bands span only the height between the top and bottom bands, so no two pieces
  // overlap.
  const Vec4 bands[] = {
      {r.x, r.y, r.z, std::fmax(r.y, cut.y)},
      {r.x, std::fmin(cut.w, r.w), r.z, r.w},
      {r.x, std::fmax(r.y, cut.y), std::fmax(r.x, cut.x), std::fmin(r.w, cut.w)},
      {std::fmin(cut.z, r.z), std::fmax(r.y, cut.y), r.z, std::fmin(r.w, cut.w)},
  };
  std::vector<Vec4> out;
  for (const Vec4& b : bands) {
    if (b.z > b.x && b.w > b.y) out.push_back(b);
  }
  return out;
}

// The view refers to text held by the node and must not outlive it.
std::optional<std::string_view> help_text_of(const commit::FlatNode& node, HelpKind kind, std::uint64_t sub) {
  if (kind == HelpKind::Element) {
    const el::Decoration* d = paint_of(node).decoration.get();
    if (!d || !d->help) return std::nullopt;
    return *d->help;
  }
  if (!node.text || sub >= node.text->links.size()) return std::nullopt;
  const auto& tip = node.text->links[sub].details->tooltip;
  if (!tip) return std::nullopt;
  return *tip;
}

std::optional<std::size_t> HelpLookup::find(commit::NodeId id) const {
  if (!index_of) return std::nullopt;
  const auto it = index_of->find(id);
  if (it == index_of->end()) return std::nullopt;
  if (it->second >= nodes.size()) base::fatal("key index entry outside the node list");
  return it->second;
}

bool HelpLookup::excluded(std::size_t index) const {
  if (exiting && exiting(index)) return true;
  if (nodes[index].inert) return true;
  // With a mask, only an entry of exactly 1 lets a node through; an index past the mask's end is
  // excluded.
  return !modal_mask.empty() && (index >= modal_mask.size() || modal_mask[index] != 1);
}

bool is_self_or_ancestor(std::span<const commit::FlatNode> nodes, std::size_t index, std::size_t ancestor) {
  std::optional<std::size_t> at = index;
  while (at) {
    if (*at == ancestor) return true;
    const auto p = nodes[*at].parent;
    // Checked before the index is used as the next subscript.
    if (p && *p >= nodes.size()) base::fatal("parent index outside the node list");
    at = p;
  }
  return false;
}

std::vector<HelpLabel> help_labels(const Regions& regions, const HelpLookup& lookup) {
  std::vector<HelpLabel> out;
  for (const HelpRegion& g : regions.help) {
    const auto n = lookup.find(g.node);
    if (!n) continue;
    const auto text = help_text_of(lookup.nodes[*n], g.kind, g.sub_index);
    if (!text || lookup.excluded(*n)) continue;
    // "Title\x1fBody" becomes "TitleBody", as these labels have no chips.
    const std::string shown = el::strip_unit_separators(*text);
    std::vector<Vec4> pieces{lookup.bounds(g.node, g.rect)};
    // hits_before is the number of hit regions recorded ahead of this help region, so the loop
    // starts with the first later one.
    for (std::size_t h = g.hits_before; h < regions.hits.size(); ++h) {
      const HitRegion& hit = regions.hits[h];
      const Vec4 b = lookup.bounds(hit.node, hit.rect);
      if (!std::ranges::any_of(pieces, [&](const Vec4& p) { return overlaps(b, p); })) continue;
      const auto k = lookup.find(hit.node);
      // A hit whose node is not found cuts nothing either.
      if (!k || is_self_or_ancestor(lookup.nodes, *k, *n)) continue;
      std::vector<Vec4> next;
      for (const Vec4& p : pieces) {
        const auto parts = rect_subtract(p, b);
        next.insert(next.end(), parts.begin(), parts.end());
      }
      // Once no piece is left, the overlap test fails for the remaining hits and the region yields
      // no label.
      pieces = std::move(next);
    }
    for (const Vec4& p : pieces) out.push_back({.rect = p, .text = shown});
  }
  return out;
}

}  // namespace kelp::paint::build
