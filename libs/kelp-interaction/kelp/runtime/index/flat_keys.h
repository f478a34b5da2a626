#pragma once
// The key index and the key-path rules over the runtime's flat node list.

#include <span>

#include "kelp/commit/flat_list.h"
#include "kelp_layout/keys/key_index.h"
#include "kelp_layout/keys/node_key.h"
#include "kelp_layout/keys/path_match.h"

namespace kelp::runtime {

using kelp_layout::IndexStamp;
using kelp_layout::KeyIndex;
using kelp_layout::NodeKey;
using kelp_layout::path_matches_anchor;
using kelp_layout::path_matches_key;
namespace key_index = kelp_layout::key_index;
namespace key_path = kelp_layout::key_path;

// What the key index reads of flat nodes: own keys, key paths, span anchors.
class FlatKeys final : public kelp_layout::KeyedNodes {
 public:
  explicit FlatKeys(std::span<const commit::FlatNode> nodes) : nodes_(nodes) {}
  std::size_t size() const override { return nodes_.size(); }
  std::optional<std::string_view> own_key(std::size_t i) const override;
  std::string_view key_path(std::size_t i) const override;
  std::size_t span_count(std::size_t i) const override;
  std::optional<std::string_view> span_anchor(std::size_t i, std::size_t span) const override;

 private:
  std::span<const commit::FlatNode> nodes_;
};

// The stamp of a node list: the commit generation, its length and its storage.
IndexStamp stamp_of(std::uint64_t generation, std::span<const commit::FlatNode> nodes);

// The index for a read pass of `reads` keys over the installed nodes, or none when the
// pass should scan: a current index is used; a pass of more than 8 reads, or a second
// pass over the same list, builds one. Notes the pass in `last_read`.
const KeyIndex* index_for_reads(KeyIndex& index, std::span<const commit::FlatNode> nodes, const IndexStamp& current,
                                std::size_t reads);
// The index when it was built for the current list; the other users never build it.
const KeyIndex* current_index(const KeyIndex& index, const IndexStamp& current);

// The first node that `query` names by its own key: through the index when given, else
// by visiting the nodes in order.
std::optional<std::uint32_t> find_element(const KeyIndex* index, std::span<const commit::FlatNode> nodes,
                                          std::string_view query);
// The nodes whose text carries an anchor that `query` names, ascending: the index's
// candidates tested, or every node.
std::vector<std::uint32_t> anchor_nodes(const KeyIndex* index, std::span<const commit::FlatNode> nodes,
                                        std::string_view query);

}  // namespace kelp::runtime
