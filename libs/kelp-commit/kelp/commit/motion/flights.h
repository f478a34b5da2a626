#pragma once
// Shared-element flights in a stable order.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kelp/commit/flat_list.h"

namespace kelp::commit::motion::flights {

using Key = std::shared_ptr<const std::string>;
// The flight map in its own order: flight key to flat node index.
using FlightMap = std::vector<std::pair<Key, std::size_t>>;
using OrderMap = std::unordered_map<std::string, std::uint64_t>;

std::vector<std::pair<Key, kelp_motion::NodeId>> collect(const FlightMap& map, std::span<const FlatNode> nodes);
// order(a) < order(b); a key missing from the order map stops the program.
bool compare_keys(const OrderMap& order, const Key& a, const Key& b);

}  // namespace kelp::commit::motion::flights
