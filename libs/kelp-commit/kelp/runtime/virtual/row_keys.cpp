// Key updates, anchor shift and row settling of a virtual list.
#include <algorithm>
#include <cmath>
#include <utility>

#include "base/fatal.h"
#include "kelp/runtime/virtual/geometry.h"
#include "kelp/runtime/virtual/list.h"

namespace kelp::runtime::virtual_list {

using detail::Geometry;

// Builds the new tables beside the old ones, because the anchor search still needs the old keys
// and offsets, and swaps them in at the end. The anchor is returned, not stored. `y` matters only
// with `capture`.
std::optional<RowAnchor> VirtualList::set_row_keys(std::vector<std::string> keys, std::uint64_t generation,
                                                   bool capture, float y) {
  KeyMap<RowEntry> new_rows;
  new_rows.reserve(keys.size());
  std::vector<std::uint64_t> new_versions;
  new_versions.reserve(keys.size());
  std::vector<float> new_extents;
  new_extents.reserve(keys.size());
  bool any_kept = false;

  for (std::uint64_t i = 0; i < keys.size(); ++i) {
    const std::string& key = keys[i];
    RowEntry entry{std::nullopt, i};
    std::uint64_t version = generation;
    if (const auto old = rows.find(key); old != rows.end()) {
      if (old->second.index >= row_versions.size()) base::fatal("virtual row entry points past its versions");
      // A kept row carries the generation it was first seen in, and row_settled later compares
      // against it. Versions are stored by position, so the old index is needed here.
      version = row_versions[old->second.index];
      entry.measured = old->second.measured;
      any_kept = true;
    }
    new_versions.push_back(version);
    new_extents.push_back(entry.measured.value_or(estimated_extent));
    if (!new_rows.try_emplace(key, entry).second) base::fatal(kDuplicateRowKey);
  }

  // The anchor is sought among the old rows with the old offsets: the first
  // row from the viewport's top onward that survives, if it is still on
  // screen.
  std::optional<RowAnchor> found;
  if (capture) {
    const auto o = offsets();
    const Geometry g(*this, o);
    for (std::size_t i = g.first_row_at(y); i < g.n(); ++i) {
      if (!new_rows.contains(row_keys[i])) continue;
      const float top = padding_start + o[i];
      if (top < y + viewport_extent) found = RowAnchor{row_keys[i], top};
      break;
    }
  }

  // Order counts too, so a mere reordering is a change. Equal keys leave both flags as they were.
  // The comparison has to come before `keys` is moved away.
  if (keys != row_keys) {
    keys_changed = true;
    rows_survive = capture ? found.has_value() : any_kept;
  }

  rows = std::move(new_rows);
  row_versions = std::move(new_versions);
  row_keys = std::move(keys);
  row_extents = std::move(new_extents);
  offsets_dirty = true;
  row_source = 0;
  return found;
}

// How far the anchor row has moved since it was remembered, positive when it moved down. Without
// an anchor, or when its row is gone, the shift is 0.
float VirtualList::anchor_shift() const {
  if (!anchor || rows.empty()) return 0.0f;
  const auto it = rows.find(anchor->key);
  if (it == rows.end()) return 0.0f;
  const auto o = offsets();
  return padding_start + Geometry(*this, o).top(it->second.index) - anchor->top;
}

void VirtualList::refresh_anchor(bool at_end, float y) {
  if (at_end) {
    anchor.reset();
  } else {
    anchor = capture_anchor(std::fmin(y, max_offset()));
  }
  // The list may have shrunk below the window.
  const std::uint64_t n = row_count();
  // With 8 rows left, a window of 12 to 18 becomes the empty window 8 to 8, and set_window derives
  // its spacers again.
  set_window(std::min(start, n), std::min(end, n));
}

// A row is settled if it was first seen before `generation` and either the keys did not change or
// it was already built. Otherwise the call also records its key as entering.
bool VirtualList::row_settled(std::uint64_t i, std::uint64_t generation) {
  if (i >= row_versions.size() || i >= row_keys.size()) base::fatal("virtual row index past the row count");
  const std::string& key = row_keys[i];
  if (row_versions[i] < generation && (!keys_changed || built_keys.contains(key))) return true;
  entering_keys.insert(key);
  return false;
}

}  // namespace kelp::runtime::virtual_list
