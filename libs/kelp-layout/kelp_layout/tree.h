#pragma once
// The engine's view of a layout store: children, styles and cached results come from
// the store, every computation goes through the node's cache first, and text leaves
// are measured by the text system.

#include <cstddef>
#include <cstdint>

#include "box_layout/tree.h"
#include "kelp_layout/leaf_measure.h"
#include "kelp_layout/store.h"

namespace kelp_layout::tree {

using box_layout::AvailableSpace;
using box_layout::LayoutInput;
using box_layout::LayoutOutput;
using box_layout::Size;

// Measures a text leaf: its content size for the known sizes and the available space.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  virtual Size<float> measure(std::uint32_t slot, std::uint64_t measure_link, Size<std::optional<float>> known,
                              Size<AvailableSpace> available) = 0;
};

class LayoutTree final : public box_layout::Tree {
 public:
  LayoutTree(store::LayoutStore& store, TextMeasure* text) : store_(store), text_(text) {}

  // Lays the tree out from `root` in the window's available space.
  void compute_root(std::uint32_t root, Size<AvailableSpace> available);
  // How many times an engine algorithm ran (cache misses), for tests and telemetry.
  std::size_t algorithm_runs() const { return runs_; }

  std::size_t child_count(box_layout::NodeId node) const override;
  box_layout::NodeId child(box_layout::NodeId node, std::size_t index) const override;
  const box_layout::Style& style(box_layout::NodeId node) const override;
  void set_layout(box_layout::NodeId node, const box_layout::Layout& layout) override;
  LayoutOutput compute_child_layout(box_layout::NodeId node, const LayoutInput& input) override;

 private:
  void hide(std::uint32_t slot);

  store::LayoutStore& store_;
  TextMeasure* text_;
  std::size_t runs_ = 0;
};

using leaf::text_height_points;
using leaf::text_width_points;

}  // namespace kelp_layout::tree
