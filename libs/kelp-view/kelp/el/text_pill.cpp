#include "kelp/el/text_pill.h"

namespace kelp::el {

std::vector<text::InlineObject> pill_objects(std::span<const TextPill> pills) {
  // Made at its size and written in place: a field of thousands of pills has this made
  // for its key and its layout on every edit.
  std::vector<text::InlineObject> out(pills.size());
  for (std::size_t i = 0; i < pills.size(); ++i) {
    const TextPill& p = pills[i];
    text::InlineObject& o = out[i];
    // A picture's room is its side; a pill's is its padding, gap and icon.
    if (p.picture) o.label = text::MeasuredLabel{.width = p.picture->size, .extra = 0};
    o.leading_icon = !p.picture && p.icon != nullptr;
    o.start = p.start;
    o.end = p.end;
  }
  return out;
}

}  // namespace kelp::el
