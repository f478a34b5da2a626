/*
 * Turns property numbers into fixed names and lists the store's changed tracks in readable form.
 * The listing walks changes() in order and takes its property names from prop_name.
 */
#include "kelp_motion/store/tracks.h"

namespace kelp_motion::tracks {

std::string_view prop_name(PropId p) {
  static constexpr std::string_view scene[12] = {"opacity", "frame",  "offset", "scale",    "rotation", "blur",
                                                 "radius",  "fill",   "mask",   "scroll",   "presence", "travel"};
  // The element paint properties, from 64 on; slotted ones share one name.
  static constexpr std::string_view paint[32] = {
      "fill-color",   "border-color",  "text-color",   "hover-color",  "press-color",  "shadow-color",
      "shadow-color", "shadow-color",  "shadow-color", "hover",        "press",        "gradient-color",
      "gradient-color", "outline-color", "border-bottom-color", "press-scale", "radial-color", "radial-color",
      "radial-color", "radial-color",  "radial-color", "radial-color", "radial-color", "radial-color",
      "icon-turn",    "scale",         "shadow",       "shadow",       "shadow",       "shadow",
      "group-rest",   "trim"};
  // Numbers 12 to 63 and those from 96 up miss both ranges and give "custom"; 88 gives paint[24],
  // "icon-turn".
  if (p < 12) return scene[p];
  if (p >= 64 && p < 96) return paint[p - 64];
  return "custom";
}

std::vector<Listing> list(const Store& store, const std::function<std::optional<std::string>(NodeId)>& key_path_of) {
  std::vector<Listing> out;
  for (const auto& [track, version] : store.changes()) {
    // A change can name a version that is no longer live, so this test comes before its record is
    // read.
    if (!store.is_live(track, version)) continue;
    const TrackRecord& rec = store.record(track);
    // Calling an empty std::function throws, so without a callback the label falls back to the
    // node's number.
    std::optional<std::string> label = key_path_of ? key_path_of(rec.node) : std::nullopt;
    out.push_back(Listing{label ? std::move(*label) : "node:" + std::to_string(rec.node), prop_name(rec.prop),
                          store.track_running(track)});
  }
  return out;
}

}  // namespace kelp_motion::tracks
