/*
 * Defines the flat node's accessors over its optional visual record; an absent record reads as no
 * follow and no anchor.
 */
#include "kelp/commit/flat_node.h"

#include "kelp/el/visual.h"

namespace kelp::commit {

const el::VisualRecord* FlatNode::visual_record() const { return visual.get(); }

bool FlatNode::has_follow() const { return visual && visual->follow.has_value(); }

const std::optional<std::string>& FlatNode::anchor_key() const {
  // Returned by reference, so the empty key needs static storage to outlive the call.
  static const std::optional<std::string> none;
  return visual ? visual->anchor.key : none;
}

el::VisualRecord& visual_mut(FlatNode& node) { return el::visual_mut(node.visual); }

}  // namespace kelp::commit

const kelp_layout::anchor::AnchorSpec* kelp_layout::anchor::NodeAccess<kelp::commit::FlatNode>::anchor(
    const FlatNode& n) {
  return n.visual && n.visual->anchor.key ? &n.visual->anchor : nullptr;
}
