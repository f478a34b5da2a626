#include "kelp/commit/text/shape_pending.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/text_body.h"

namespace kelp::commit::text_layout {
namespace {

bool same_cached_key(const el::TextBody& a, const el::TextBody& b) {
  return a.layout_key && b.layout_key && a.layout_key->key == b.layout_key->key &&
         std::bit_cast<std::uint32_t>(a.layout_key->width) == std::bit_cast<std::uint32_t>(b.layout_key->width);
}

}  // namespace

bool small_edit(std::string_view before, std::string_view after) {
  const std::size_t shorter = std::min(before.size(), after.size());
  std::size_t prefix = 0;
  while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) ++suffix;
  return 2 * (prefix + suffix) >= std::max(before.size(), after.size());
}

void shape_pending(std::span<FlatNode> nodes, std::span<const FlatNode> previous,
                   const kelp_layout::store::LayoutStore& store, text::TextCx& cx, std::span<const SpliceRun> reused) {
  std::vector<SpliceRun> ranges(reused.begin(), reused.end());
  if (!std::is_sorted(ranges.begin(), ranges.end(), [](const SpliceRun& a, const SpliceRun& b) { return a.new_start < b.new_start; })) {
    std::sort(ranges.begin(), ranges.end(), [](const SpliceRun& a, const SpliceRun& b) { return a.new_start < b.new_start; });
  }
  auto range = ranges.begin();
  for (std::uint32_t j = 0; j < nodes.size();) {
    while (range != ranges.end() && range->new_start + range->count <= j) ++range;
    if (range != ranges.end() && range->new_start <= j) {
      const std::uint32_t end = std::min<std::uint32_t>(range->new_start + range->count, static_cast<std::uint32_t>(nodes.size()));
      for (; j < end; ++j) nodes[j].text_layout = {};
      continue;
    }
    FlatNode& n = nodes[j++];
    if (!n.text || store.ids().empty()) continue;
    const auto slot = store.ids().find(n.id);
    if (slot == store.ids().end() || slot->second >= store.slot_count()) continue;
    const std::uint32_t p = store.flat_index(slot->second);
    if (p == kelp_layout::store::kNoIndex) continue;
    n.text_layout = {};
    if (p >= previous.size() || previous[p].id != n.id || !previous[p].text || !n.text->layout_key) continue;
    const el::TextBody& before = *previous[p].text;
    if (same_cached_key(before, *n.text)) continue;
    // A text replaced by a mostly different one leaves layouts nothing will reuse; one
    // edited in a small step (typing) keeps them, for the next layout to take its
    // unchanged paragraphs from.
    if (before.text != n.text->text && !small_edit(before.text, n.text->text)) {
      cx.stale_owners.insert(n.text->layout_key->key);
    }
  }
}

}  // namespace kelp::commit::text_layout
