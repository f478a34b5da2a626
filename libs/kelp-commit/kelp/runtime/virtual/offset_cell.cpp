/*
 * Checked element access to the offset table: an index past its end stops the program, with the
 * length and index in the message.
 */
#include "kelp/runtime/virtual/offset_cell.h"

#include <string>

namespace kelp::runtime::virtual_list {

float OffsetCell::Read::operator[](std::size_t i) const {
  const auto& values = cell_->values_;
  if (i >= values.size()) {
    base::fatal("index out of bounds: the len is " + std::to_string(values.size()) + " but the index is " +
                std::to_string(i));
  }
  return values[i];
}

}  // namespace kelp::runtime::virtual_list
