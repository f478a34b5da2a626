// The runtime's frame operations over its own fields: the darkness of the
// frame root's background.

#include "kelp/commit/flat_node.h"
#include "kelp/el/motion_prop.h"
#include "kelp/runtime/reads/elements.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime {

std::optional<bool> Runtime::frame_root_is_dark() const {
  const kelp_motion::Store& store = motion->store;
  return runtime::frame_root_is_dark(
      description.transparent, nodes, std::nullopt, [&store](commit::NodeId id) -> std::optional<el::Color> {
        const std::optional<std::array<float, 4>> c = store.value4(id, el::prop_id(el::MotionProp::fill));
        if (!c) return std::nullopt;
        return el::Color{(*c)[0], (*c)[1], (*c)[2], (*c)[3]};
      });
}

}  // namespace kelp::runtime
