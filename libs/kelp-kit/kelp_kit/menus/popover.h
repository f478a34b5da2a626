#pragma once
// Popovers: an element taken out of the flow and placed by the runtime
// against another element, found by key among those before it, with the
// quick entry and the fade-out every kit popover shares.

#include <cstdint>
#include <string>

#include "kelp_kit/controls/shared.h"

namespace kelp_kit {

// Where a popover sits against its anchor: the side, then the alignment of
// its start edge, centre or end edge with the anchor's on the other axis.
enum class Placement : std::uint8_t {
  AboveCentre = 0,
  AboveStart = 1,
  AboveEnd = 2,
  BelowCentre = 3,
  BelowStart = 4,
  BelowEnd = 5,
  LeftCentre = 6,
  RightCentre = 7,
  RightStart = 8,
};

// `el` placed `gap` points off the element keyed `anchor_key`. Above and
// below, a popover that fits on neither side is limited to the roomier one,
// where its own content scrolls.
El anchor_popover(El el, const KitTheme& theme, std::string anchor_key, Placement placement, float gap);

}  // namespace kelp_kit
