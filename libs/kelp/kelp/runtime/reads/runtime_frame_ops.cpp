// The runtime's frame operations over its own fields: the darkness of the
// frame root's background.

#include "kelp/commit/flat_node.h"
#include "kelp/el/motion_prop.h"
#include "kelp/runtime/playground_live.h"
#include "kelp/runtime/reads/elements.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime {

std::optional<bool> Runtime::frame_root_is_dark() const {
  const kelp_motion::Store& store = motion->store;
  // While the playground stages a story, the story's root is the frame's root.
  std::optional<std::size_t> staged;
  if (playground_live && playground_live->open()) staged = playground_live->record.root_node;
  return runtime::frame_root_is_dark(
      description.transparent, nodes, staged, [&store](commit::NodeId id) -> std::optional<el::Color> {
        const std::optional<std::array<float, 4>> c = store.value4(id, el::prop_id(el::MotionProp::fill));
        if (!c) return std::nullopt;
        return el::Color{(*c)[0], (*c)[1], (*c)[2], (*c)[3]};
      });
}

}  // namespace kelp::runtime
