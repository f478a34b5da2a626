#include "kelp/commit/layout/text_measure.h"

#include "base/fatal.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/text/node_text.h"

namespace kelp::commit::relayout {

box_layout::Size<float> NodeTextMeasure::measure(std::uint32_t slot, std::uint64_t,
                                                 box_layout::Size<std::optional<float>> known,
                                                 box_layout::Size<box_layout::AvailableSpace> available) {
  const FlatNode& node = nodes_[store_.flat_index(slot)];
  // Only text nodes get a measure: a measured node without its text is a broken list.
  if (!node.text) base::fatal("a measured layout node has no text record");
  return text_layout::measure_body(cx_, *node.text, known, available, scale_);
}

}  // namespace kelp::commit::relayout
