/*
 * Puts a whole new hover style on an element, replacing any set earlier.
 */
#include "kelp/el/hover_style.h"

#include "kelp/el/el.h"

namespace kelp::el {

El El::hover_style(HoverStyle style) && {
  visual_mut().hover_style = Rc<HoverStyle>::make(std::move(style));
  return std::move(*this);
}

}  // namespace kelp::el
