#pragma once
// Property names and the listing of tracks changed by the last step.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelp_motion/store/store.h"

namespace kelp_motion::tracks {

// The static name of a property: the scene's own (0 to 11) and the element
// paint properties (64 to 95) have theirs; any other number is "custom".
std::string_view prop_name(PropId prop);

struct Listing {
  std::string node;  // the node's key path, else "node:" and the number
  std::string_view prop;
  bool running;
  bool operator==(const Listing&) const = default;
  auto operator<=>(const Listing&) const = default;
};

// One record per changed (track, version) pair that still names a live track.
// `key_path_of` answers the key path of the runtime node with that stable id.
std::vector<Listing> list(const Store& store, const std::function<std::optional<std::string>(NodeId)>& key_path_of);

}  // namespace kelp_motion::tracks
