#pragma once
// The kit's segmented radio group: a rounded bar of equally wide segments, at
// most one selected, with a raised indicator that slides to a newly selected
// segment. The caller keeps the selected index and hears choices through the
// per-segment modifiers `on_select` makes.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kelp_kit/controls/shared.h"

namespace kelp_kit {

namespace radio_width {
struct Fixed {
  float width = 0;  // points
};
struct Fill {};   // the parent's full width
struct Equal {};  // a grid of equal columns whose width the parent decides
}  // namespace radio_width
using RadioWidth = std::variant<radio_width::Fixed, radio_width::Fill, radio_width::Equal>;

struct RadioGroup {
  std::optional<std::size_t> selected;    // absent: nothing selected, no indicator
  std::vector<std::string> options;       // segment labels, in order
  std::vector<ControlState> item_states;  // per segment; `Normal` beyond the list's end
  std::optional<std::string> label;       // the group's accessible label
  RadioWidth width = radio_width::Fill{};
  // Called once per segment that is not disabled; its modifier (typically a
  // press handler selecting that index) is applied to the segment. Empty:
  // the segments take no modifiers and show no live feedback.
  std::move_only_function<ElementModifier(std::size_t)> on_select;

  static El view(RadioGroup config, const KitTheme& theme);
};

}  // namespace kelp_kit
