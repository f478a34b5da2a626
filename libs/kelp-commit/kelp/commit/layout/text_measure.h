#pragma once
// The layout engine's measure of text leaves over a commit's flat node list: the slot's
// flat node must carry a text record, which is measured where it lies.

#include <span>

#include "kelp/commit/flat_list.h"
#include "kelp/text/text_cx.h"
#include "kelp_layout/tree.h"

namespace kelp::commit::relayout {

class NodeTextMeasure final : public kelp_layout::tree::TextMeasure {
 public:
  NodeTextMeasure(const kelp_layout::store::LayoutStore& store, std::span<const FlatNode> nodes, text::TextCx& cx,
                  float scale)
      : store_(store), nodes_(nodes), cx_(cx), scale_(scale) {}

  box_layout::Size<float> measure(std::uint32_t slot, std::uint64_t measure_link,
                                  box_layout::Size<std::optional<float>> known,
                                  box_layout::Size<box_layout::AvailableSpace> available) override;

 private:
  const kelp_layout::store::LayoutStore& store_;
  std::span<const FlatNode> nodes_;
  text::TextCx& cx_;
  float scale_;
};

}  // namespace kelp::commit::relayout
