#include "kelp_motion/store/tracks.h"

namespace kelp_motion::tracks {

std::string_view prop_name(PropId p) {
  static constexpr std::string_view builtin[12] = {"opacity", "frame",  "offset", "scale",    "rotation", "blur",
                                                   "radius",  "fill",   "mask",   "scroll",   "presence", "travel"};
  if (p < 12) return builtin[p];
  switch (p) {
    case 64:
      return "fill-color";
    case 65:
      return "border-color";
    case 66:
      return "text-color";
    case 67:
      return "hover-color";
    case 68:
      return "press-color";
    case 69:
    case 70:
    case 71:
    case 72:
      return "shadow-color";
    case 73:
      return "hover";
    case 74:
      return "press";
    case 75:
    case 76:
      return "gradient-color";
    case 77:
      return "outline-color";
    case 78:
      return "border-bottom-color";
    case 79:
      return "press-scale";
    case 88:
      return "icon-turn";
    case 89:
      return "scale";
    case 90:
    case 91:
    case 92:
    case 93:
      return "shadow";
    case 94:
      return "group-rest";
    case 95:
      return "trim";
    default:
      break;
  }
  if (p >= 80 && p <= 87) return "radial-color";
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
