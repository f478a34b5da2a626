#include "kelp/commit/text/shape_pending.h"

#include <algorithm>
#include <bit>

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

void shape_pending(std::span<const FlatNode> nodes, std::span<const FlatNode> previous, const IdMap& previous_ids,
                   text::TextCx& cx) {
  if (previous_ids.empty()) return;
  for (const FlatNode& n : nodes) {
    // A node that kept a layout took over its predecessor's very text record: the
    // text did not change. Most nodes of a frame are such, or have no text.
    if (!n.text || n.text_layout || !n.text->layout_key) continue;
    const auto at = previous_ids.find(n.id);
    if (at == previous_ids.end() || at->second >= previous.size()) continue;
    const FlatNode& p = previous[at->second];
    if (p.id != n.id || !p.text) continue;
    const el::TextBody& before = *p.text;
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
