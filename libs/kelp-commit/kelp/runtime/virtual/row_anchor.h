#pragma once
// A remembered row: its key and where its top edge was when it was taken, so
// the viewport can follow the row when the rows above it change.

#include <cstdint>
#include <optional>
#include <string>

namespace kelp::runtime::virtual_list {

struct RowAnchor {
  std::string key;
  // The row's top edge in stack coordinates (start padding included).
  float top = 0.0f;
  bool operator==(const RowAnchor&) const = default;
};

// What the list knows of one row besides its key.
struct RowEntry {
  // The last laid-out extent; absent until the row has been laid out.
  std::optional<float> measured;
  // The row's position in the key list.
  std::uint64_t index = 0;
};

// A run of rows: `first` up to, not including, `last`.
struct RowRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  bool operator==(const RowRange&) const = default;
};

}  // namespace kelp::runtime::virtual_list
