#pragma once
// Before the walk: the per-node tables of growing lists. Rows slide to follow the
// animated heights of the rows above them, a growing row reveals its content from the
// top, and a row whose growth pushes its content moves its children up.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/id_index.h"

namespace kelp::paint::build {

struct GrowthTrack {
  std::uint32_t reserved = 0;  // non-zero: the row may close with a reveal
  bool push = false;
  float push_offset = 0, push_slope = 0;
  float value = 0, velocity = 0, target = 0;
  float reveal_floor = 0;
  bool fit_to_layout = false;
  bool hold = false;
};

struct GrowthList {
  commit::NodeId node = 0;
  std::vector<commit::NodeId> rows;
  std::vector<std::pair<commit::NodeId, float>> extra_shifts;
  std::unordered_map<commit::NodeId, float> row_starts;
  std::unordered_set<commit::NodeId> overflow;
  float start = 0;
  float trailing = 0;
  float gap = 0;
};

struct GrowthWorld {
  std::span<const GrowthList> lists;
  const std::unordered_map<commit::NodeId, GrowthTrack>* tracks = nullptr;
  const commit::IdIndex* index_of = nullptr;  // node id -> flat index
  // The window offset of the virtual stack at a list's key path, when it has one.
  const std::unordered_map<std::string, float>* stack_offsets = nullptr;
  // Row node id -> the node that keeps its place inside the row (resolved through the key index).
  std::unordered_map<commit::NodeId, std::string>* row_keys = nullptr;
  const std::unordered_map<std::string, commit::NodeId>* key_index = nullptr;
  float scale = 1;
};

struct GrowthTables {
  std::vector<float> offset;  // points, 0 by default
  std::vector<float> height;  // -1: none
  std::vector<float> reveal;  // -1: none
  std::vector<std::pair<std::uint64_t, float>> pushes;
};

void build_growth_tables(std::span<const commit::FlatNode> nodes, const GrowthWorld& world, GrowthTables& out);

// Whether a row track is still moving (a cached subtree that holds it changes every frame).
bool growth_moving(const GrowthTrack& t);

}  // namespace kelp::paint::build
