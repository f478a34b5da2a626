#pragma once
// What tooling records of the media players that elements show: each player's
// snapshot as a JSON object, and the snapshots of a committed tree by key path.

#include <map>
#include <span>
#include <string>

#include "json/value.h"
#include "kelp/commit/flat_node.h"
#include "kelp/video/player.h"

namespace kelp::tooling::trace {

// The snapshot's JSON object, members in ascending byte order of their keys.
json::Value media_state(const video::MediaSnapshot& snapshot);

// The snapshot of every node whose element shows a surface with a player, by key path.
std::map<std::string, video::MediaSnapshot> media_snapshots(std::span<const commit::FlatNode> nodes);

}  // namespace kelp::tooling::trace
