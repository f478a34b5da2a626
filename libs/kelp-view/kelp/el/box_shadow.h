#pragma once
// A shadow of an element's box, outside it or inset.

#include "kelp/el/color.h"

namespace kelp::el {

struct BoxShadow {
  float x = 0, y = 0;
  float blur = 0;
  float spread = 0;
  Color color;
  bool inset = false;
  bool operator==(const BoxShadow&) const = default;
};

}  // namespace kelp::el
