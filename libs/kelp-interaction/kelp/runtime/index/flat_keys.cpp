/*
 * Lets the key index read flat nodes, and decides for each lookup whether to use that index or
 * scan the list. A stamp tells whether an index still belongs to the current nodes;
 * index_for_reads may build one, current_index only checks. The lookups accept a null index and
 * then visit the nodes themselves, so callers can pass on either function's result.
 */
#include "kelp/runtime/index/flat_keys.h"

#include <algorithm>

#include "kelp/commit/flat_node.h"
#include "kelp/el/text_body.h"

namespace kelp::runtime {
namespace {

constexpr std::size_t kScanLimit = 8;

// An anchor counts only together with its node's key path, so spans and marks are both matched
// against the two.
bool carries_anchor(const commit::FlatNode& node, std::string_view query) {
  if (!node.text) return false;
  for (const el::TextSpan& span : node.text->spans) {
    if (span.anchor && path_matches_anchor(query, node.key_path, *span.anchor)) return true;
  }
  return std::ranges::any_of(node.text->marks, [&](const el::TextMark& m) {
    return m.name && path_matches_anchor(query, node.key_path, *m.name);
  });
}

}  // namespace

std::optional<std::string_view> FlatKeys::own_key(std::size_t i) const {
  return nodes_[i].key;
}

std::string_view FlatKeys::key_path(std::size_t i) const { return nodes_[i].key_path; }

// A text's anchors: its spans' anchors, then its marks' names.
std::size_t FlatKeys::span_count(std::size_t i) const {
  const auto& text = nodes_[i].text;
  return text ? text->spans.size() + text->marks.size() : 0;
}

// The node must have a text and `span` must be below span_count. With two spans and one mark,
// index 2 reads the first mark. The returned view points into the node's own string.
std::optional<std::string_view> FlatKeys::span_anchor(std::size_t i, std::size_t span) const {
  const el::TextBody& text = *nodes_[i].text;
  const std::optional<std::string>& anchor =
      span < text.spans.size() ? text.spans[span].anchor : text.marks[span - text.spans.size()].name;
  return anchor ? std::optional<std::string_view>(*anchor) : std::nullopt;
}

IndexStamp stamp_of(std::uint64_t generation, std::span<const commit::FlatNode> nodes) {
  return {.generation = generation, .count = nodes.size(), .storage = nodes.data()};
}

const KeyIndex* index_for_reads(KeyIndex& index, std::span<const commit::FlatNode> nodes, const IndexStamp& current,
                                std::size_t reads) {
  const bool built = index.built_for == current;
  // `last_read` still holds the previous pass here, so it must be updated only after this test. A
  // first pass of 8 reads scans, one of 9 builds, and a second pass over the same stamp builds
  // whatever its size.
  const bool build = !built && (reads > kScanLimit || index.last_read == current);
  if (build) {
    key_index::build(index, FlatKeys(nodes));
    index.built_for = current;
  }
  index.last_read = current;
  return built || build ? &index : nullptr;
}

const KeyIndex* current_index(const KeyIndex& index, const IndexStamp& current) {
  return index.built_for == current ? &index : nullptr;
}

std::optional<std::uint32_t> find_element(const KeyIndex* index, std::span<const commit::FlatNode> nodes,
                                          std::string_view query) {
  const FlatKeys keys(nodes);
  return index ? key_index::find(*index, keys, query) : key_path::find_node(keys, query);
}

std::vector<std::uint32_t> anchor_nodes(const KeyIndex* index, std::span<const commit::FlatNode> nodes,
                                        std::string_view query) {
  std::vector<std::uint32_t> out;
  if (index) {
    // The index only proposes nodes, so each is tested again. Its positions are used directly on
    // `nodes`, so it must have been built for this same list.
    for (std::uint32_t i : key_index::resolve(*index, query)) {
      if (carries_anchor(nodes[i], query)) out.push_back(i);
    }
    return out;
  }
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    if (carries_anchor(nodes[i], query)) out.push_back(i);
  }
  return out;
}

}  // namespace kelp::runtime
