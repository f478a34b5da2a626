#include "kelp_motion/store/tracks.h"

namespace kelp_motion::tracks {

std::string_view prop_name(PropId p) {
  static constexpr std::string_view builtin[12] = {"opacity", "frame",  "offset", "scale",    "rotation", "blur",
                                                   "radius",  "fill",   "mask",   "scroll",   "presence", "travel"};
  if (p < 12) return builtin[p];
  return "custom";
}

std::vector<Listing> list(const Store& store, const std::function<std::optional<std::string>(NodeId)>& key_path_of) {
  std::vector<Listing> out;
  for (const auto& [track, version] : store.changes()) {
    if (!store.is_live(track, version)) continue;
    const TrackRecord& rec = store.record(track);
    std::optional<std::string> label = key_path_of ? key_path_of(rec.node) : std::nullopt;
    out.push_back(Listing{label ? std::move(*label) : "node:" + std::to_string(rec.node), prop_name(rec.prop),
                          store.track_running(track)});
  }
  return out;
}

}  // namespace kelp_motion::tracks
