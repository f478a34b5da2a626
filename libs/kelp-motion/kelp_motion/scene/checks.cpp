#include "kelp_motion/scene/checks.h"

#include <algorithm>

namespace kelp_motion::scene {

bool same_placement(const PlacementContext& cx, const PlacementNode& o, const PlacementNode& n, bool check_motion) {
  if (o.id != n.id) return false;
  if (!(o.rect.x == n.rect.x && o.rect.y == n.rect.y && o.rect.width == n.rect.width &&
        o.rect.height == n.rect.height)) {
    return false;
  }
  if (check_motion && cx.scene.store.has_motion(n.id)) return false;
  if (cx.scene.presence_state(n.id).first != Present) return false;
  if (n.forbid_keep != 0) return false;
  if (o.visual && !(o.visual->first == 2 && o.visual->second == 0)) return false;
  if (std::any_of(cx.moving.begin(), cx.moving.end(), [&](const MovingEntry& m) { return m.id == n.id; })) return false;
  if (std::find(cx.commit_ids.begin(), cx.commit_ids.end(), n.id) != cx.commit_ids.end()) return false;
  if (o.has_text) return cx.text_unchanged && cx.text_unchanged(n.id);
  return true;
}

}  // namespace kelp_motion::scene
