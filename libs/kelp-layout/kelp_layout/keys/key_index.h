#pragma once
// The per-window index from element keys and text anchors to flat nodes. Every lookup
// has a linear form that visits the nodes in order; the index only shortens the search,
// and both give the same answer.

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kelp_layout/keys/node_key.h"

namespace kelp_layout {

// What the index reads of a flat node list, in flat (depth-first) order.
class KeyedNodes {
 public:
  virtual ~KeyedNodes() = default;
  virtual std::size_t size() const = 0;
  virtual std::optional<std::string_view> own_key(std::size_t node) const = 0;
  virtual std::string_view key_path(std::size_t node) const = 0;
  // The styled spans of the node's text, in order; a span may carry an anchor.
  virtual std::size_t span_count(std::size_t node) const = 0;
  virtual std::optional<std::string_view> span_anchor(std::size_t node, std::size_t span) const = 0;
};

// The node list an index was built from.
struct IndexStamp {
  std::uint64_t generation = 0;  // advanced by every applied commit
  std::uint64_t count = 0;
  const void* storage = nullptr;  // the first node of the list
  bool operator==(const IndexStamp&) const = default;
};

struct AnchorEntry {
  std::int32_t node = -1;
  std::int32_t next = -1;  // index into the entries, -1 ends the chain
};

struct KeyIndex {
  std::optional<IndexStamp> built_for;  // absent while the index is not usable
  std::optional<IndexStamp> last_read;
  // Per node, the next node in flat order whose own key has the same hash; -1 ends.
  std::vector<std::int32_t> next_same_key;
  std::vector<AnchorEntry> anchor_entries;
  // Key hash to the first node with an own key of that hash.
  std::unordered_map<std::uint64_t, std::uint32_t, HashedKey> key_heads;
  // Anchor hash to the entry of the first node whose text carries such an anchor.
  std::unordered_map<std::uint64_t, std::uint32_t, HashedKey> anchor_heads;
};

namespace key_index {

// Rebuilds the index in place, keeping the storage of its arrays and maps; leaves
// `built_for` absent for the caller to set.
void build(KeyIndex& index, const KeyedNodes& nodes);
// Walks the key chain of `candidate` for the first node that `query` names.
std::optional<std::uint32_t> lookup(const KeyIndex& index, const KeyedNodes& nodes, std::string_view candidate,
                                    std::string_view query);
// The first node in flat order that `query` names by its own key.
std::optional<std::uint32_t> find(const KeyIndex& index, const KeyedNodes& nodes, std::string_view query);
// The nodes whose text may carry an anchor that `query` names, ascending, once each;
// the caller tests the anchors.
std::vector<std::uint32_t> resolve(const KeyIndex& index, std::string_view query);

// The query itself, then the part after each "/" from left to right; stops when `f`
// returns true.
template <class F>
void for_each_candidate(std::string_view query, F&& f) {
  if (f(query)) return;
  for (std::size_t slash = query.find('/'); slash != std::string_view::npos; slash = query.find('/', slash + 1)) {
    if (f(query.substr(slash + 1))) return;
  }
}

}  // namespace key_index

namespace key_path {

// The linear form of `key_index::find`.
std::optional<std::uint32_t> find_node(const KeyedNodes& nodes, std::string_view query);

}  // namespace key_path

}  // namespace kelp_layout
