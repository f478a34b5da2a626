#include "kelp/el/text_pill.h"

namespace kelp::el {

std::vector<text::InlineObject> pill_objects(std::span<const TextPill> pills) {
  std::vector<text::InlineObject> out;
  out.reserve(pills.size());
  for (const TextPill& p : pills) {
    // A picture's room is its side; a pill's is its padding, gap and icon.
    std::optional<text::MeasuredLabel> room;
    if (p.picture) room = text::MeasuredLabel{.width = p.picture->size, .extra = 0};
    out.push_back({.leading_icon = !p.picture && p.icon != nullptr, .label = room, .start = p.start, .end = p.end});
  }
  return out;
}

}  // namespace kelp::el
