#include "kelp/el/virtual_rows.h"

#include <cmath>

#include "kelp/el/el.h"

namespace kelp::el {

El El::virtual_rows(VirtualRows rows, float estimated_row_extent) && {
  // An earlier record is released; a NaN, zero or negative estimate is 1.
  ElRare& rare = rare_mut();
  rare.virtual_rows = Rc<VirtualRows>::make(std::move(rows));
  rare.estimated_row_extent = std::fmax(estimated_row_extent, 1.0f);
  expand_ = 1;
  flags_.virtualize = true;
  return std::move(*this);
}

}  // namespace kelp::el
