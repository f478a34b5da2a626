#pragma once
// The model of a virtual stack: a list of keyed rows of which only a window of
// consecutive rows exists as elements, the rows before and after the window
// being stood in for by two spacers of the extent those rows would take.
//
// All geometry runs along the scroll axis, in points, in single precision.
// List coordinates start at 0 at the top edge of the first row (after the
// start padding); stack coordinates start at the stack's own top edge, so a
// row's top edge in stack coordinates is `padding_start` plus its list
// coordinate. The offsets `y` that operations take are stack coordinates: the
// viewport's scroll offset less the stack's `origin`.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/runtime/virtual/keys.h"
#include "kelp/runtime/virtual/offset_cell.h"
#include "kelp/runtime/virtual/row_anchor.h"

namespace kelp::runtime::virtual_list {

inline constexpr const char* kDuplicateRowKey = "virtual row keys must be unique";

// Extent of materialised rows lying outside the rows the viewport needs.
struct Surplus {
  float total = 0.0f;
  // The part of `total` before the needed rows.
  float before = 0.0f;
  bool operator==(const Surplus&) const = default;
};

class VirtualList {
 public:
  // Rows in order; n, the row count, is its length.
  std::vector<std::string> row_keys;
  // Per row, the generation in which its key first appeared.
  std::vector<std::uint64_t> row_versions;
  // Per row, the measured extent if there is one, else `estimated_extent`.
  std::vector<float> row_extents;
  // Rows the window stretches to include when they lie near it.
  std::vector<std::string> pinned_keys;
  // Key path of the scroll viewport holding the stack.
  std::string viewport_key;
  std::optional<RowAnchor> anchor;
  // One entry per row key.
  KeyMap<RowEntry> rows;
  // Keys of rows that were found new in their window.
  KeySet entering_keys;
  // Keys of rows built by earlier commits.
  KeySet built_keys;
  // The materialised window: rows start to end - 1.
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  float top_spacer = 0.0f;
  float bottom_spacer = 0.0f;
  float estimated_extent = 0.0f;
  float viewport_extent = 0.0f;
  // Offset of the stack inside the viewport's content.
  float origin = 0.0f;
  float padding_start = 0.0f;
  float padding_end = 0.0f;
  float gap = 0.0f;
  bool keys_changed = false;
  bool rows_survive = false;
  bool built_by_builder = false;
  // Set whenever extents, gap or row count change; cleared by the next read.
  mutable bool offsets_dirty = false;
  // Belongs to the commit (which row source the keys came from); a key
  // update resets it.
  std::uint64_t row_source = 0;

  std::uint64_t row_count() const { return row_keys.size(); }

  // Prefix offsets: offsets[i] is the sum of the extents and gaps of the rows
  // before i, n + 1 entries. Rebuilt first when stale.
  OffsetCell::Read offsets() const;

  // Top edge of row i in list coordinates; row_top(n) is the content extent.
  float row_top(std::uint64_t i) const;
  // Bottom edge of row i - 1 (0 for i = 0).
  float row_bottom(std::uint64_t i) const;
  // The largest stack-local offset.
  float max_offset() const;

  std::optional<std::uint64_t> row_index_for_key(std::string_view key) const;
  float row_extent_for_key(std::string_view key) const;
  void set_estimated_row_extent(float extent);
  void record_row_extent(std::string_view key, float extent);

  // Rows that intersect the viewport.
  RowRange visible_rows(bool at_end, float y) const;
  // Rows within two viewport extents beyond each edge of the viewport.
  RowRange overscan_rows(float y) const;
  // Whether the viewport came too near the edge of the window.
  bool needs_rewindow(bool at_end, float y) const;
  std::optional<RowAnchor> row_at_offset(float y) const;
  std::optional<RowAnchor> capture_anchor(float y) const;
  // Computes and stores the window, the spacers and the anchor. Rows of
  // `free_keys` (already built) join the window at no cost.
  void window(bool at_end, const KeySet* free_keys, float y);
  void set_window(std::uint64_t start, std::uint64_t end);
  Surplus surplus_extent(bool at_end, float y) const;

  // Replaces the row keys, carrying over what is known of rows that keep
  // their key. With `capture`, gives the anchor row that survives the change.
  std::optional<RowAnchor> set_row_keys(std::vector<std::string> keys, std::uint64_t generation, bool capture, float y);
  // How far the anchor row moved since it was captured; positive towards
  // the end.
  float anchor_shift() const;
  void refresh_anchor(bool at_end, float y);
  // Whether row i was present before this commit; records it as entering
  // otherwise.
  bool row_settled(std::uint64_t i, std::uint64_t generation);

 private:
  OffsetCell offset_cell_;
};

}  // namespace kelp::runtime::virtual_list
