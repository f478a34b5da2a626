/*
 * Keeps the row offsets of a virtual stack and derives from them which rows are visible, which
 * should be built and how large the spacers are. Queries take a read of the cached offsets, which
 * rebuilds them if stale, and search it through `Geometry`. `window` combines these queries: it
 * picks a range, stretches it to nearby pinned rows, sets the anchor and stores the result through
 * `set_window`. Measured extents enter through `record_row_extent`, which marks the offsets stale
 * for the next read.
 */
#include "kelp/runtime/virtual/list.h"

#include <algorithm>
#include <cmath>

#include "base/fatal.h"
#include "kelp/runtime/virtual/geometry.h"

namespace kelp::runtime::virtual_list {

using detail::Geometry;

namespace {
// Row searches may be asked about a key the caller found missing from the
// map while it names a visible row: a broken invariant.
const RowEntry& entry_for(const VirtualList& list, std::string_view key) {
  const auto it = list.rows.find(key);
  if (it == list.rows.end()) base::fatal("no entry found for key");
  return it->second;
}
}  // namespace

OffsetCell::Read VirtualList::offsets() const {
  // The size test notices a changed row count by itself, but a changed gap or extent shows only
  // through `offsets_dirty`.
  const std::size_t n = row_keys.size();
  // The cell is reached through a const list; it is the list's own cache.
  if (offsets_dirty || offset_cell_.size() != n + 1) {
    if (row_extents.size() != n) base::fatal("virtual list extents out of step with its rows");
    std::vector<float>& values = offset_cell_.writable();
    values.clear();
    values.reserve(n + 1);
    values.push_back(0.0f);
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
      // Each offset includes the gap after its row: a gap of 2 and extents of 10 and 20 give 0,
      // 12, 34. `Geometry` takes the last gap off again for the edges.
      sum += gap + row_extents[i];
      values.push_back(sum);
    }
    offsets_dirty = false;
  }
  return offset_cell_.read();
}

float VirtualList::row_top(std::uint64_t i) const {
  const auto o = offsets();
  return Geometry(*this, o).top(i);
}

float VirtualList::row_bottom(std::uint64_t i) const {
  const auto o = offsets();
  return Geometry(*this, o).bottom(i);
}

float VirtualList::max_offset() const {
  const auto o = offsets();
  return Geometry(*this, o).max_offset();
}

std::optional<std::uint64_t> VirtualList::row_index_for_key(std::string_view key) const {
  if (rows.empty()) return std::nullopt;
  const auto it = rows.find(key);
  if (it == rows.end()) return std::nullopt;
  return it->second.index;
}

float VirtualList::row_extent_for_key(std::string_view key) const {
  const auto it = rows.find(key);
  if (it == rows.end() || !it->second.measured) return estimated_extent;
  return *it->second.measured;
}

void VirtualList::set_estimated_row_extent(float extent) {
  if (extent == estimated_extent) return;
  estimated_extent = extent;
  row_extents.clear();
  row_extents.reserve(row_keys.size());
  // Measured rows keep their extent; only rows without a measurement take the new estimate.
  for (const std::string& key : row_keys) row_extents.push_back(row_extent_for_key(key));
  offsets_dirty = true;
}

void VirtualList::record_row_extent(std::string_view key, float extent) {
  const auto it = rows.find(key);
  if (it == rows.end()) return;
  // Stored even when it equals the current extent, because a measured row no longer follows later
  // changes of the estimate.
  it->second.measured = extent;
  const std::uint64_t i = it->second.index;
  if (i >= row_extents.size()) base::fatal("virtual row index past its extents");
  // A NaN never equals, so it is always written.
  if (!(row_extents[i] == extent)) {
    row_extents[i] = extent;
    offsets_dirty = true;
  }
}

RowRange VirtualList::visible_rows(bool at_end, float y) const {
  const auto o = offsets();
  // `Geometry` holds a reference to the read, so the read must be a named local that outlives it.
  const Geometry g(*this, o);
  if (g.n() == 0) return {};
  const float at = at_end ? g.max_offset() : std::fmin(g.max_offset(), std::fmax(0.0f, y));
  const std::size_t first = g.first_row_at(at);
  const std::size_t last = g.rows_before(at + viewport_extent);
  // With ten rows of 100, no gap or padding, a viewport of 250 and y = 120, the first row ending
  // after 120 is 1 and four rows start before 370, giving rows 1 to 3. The maximum keeps the range
  // from being inverted.
  return {first, std::max(first, last)};
}

RowRange VirtualList::overscan_rows(float y) const {
  const auto o = offsets();
  const Geometry g(*this, o);
  // Neither limit is clamped, since the searches stop at 0 and n by themselves. The pair may be
  // inverted, so callers have to allow for that.
  return {g.first_row_at(y - 2.0f * viewport_extent), g.rows_before(y + 3.0f * viewport_extent)};
}

bool VirtualList::needs_rewindow(bool at_end, float y) const {
  const auto o = offsets();
  const Geometry g(*this, o);
  if (g.n() == 0) return false;
  if (at_end) return end != g.n();
  // Rows from a builder are dear to build, so they re-window earlier and
  // each time further ahead.
  const float margin = (built_by_builder ? 1.75f : 0.5f) * viewport_extent;
  // With a viewport of 800 the margin is 1400 for rows from a builder and 400 otherwise. A window
  // that already starts at row 0 has nothing to add on this side, and the next line treats the
  // last row likewise.
  if (start > 0 && top_spacer + padding_start + margin > y) return true;
  return end < g.n() && y + viewport_extent > padding_start + g.bottom(end) - margin;
}

std::optional<RowAnchor> VirtualList::row_at_offset(float y) const {
  const auto o = offsets();
  const Geometry g(*this, o);
  const std::size_t i = g.first_row_at(y);
  if (i >= g.n()) return std::nullopt;
  return RowAnchor{row_keys[i], padding_start + g.offset(i)};
}

std::optional<RowAnchor> VirtualList::capture_anchor(float y) const {
  const RowRange visible = visible_rows(false, y);
  {
    const auto o = offsets();
    for (std::uint64_t i = visible.first; i < visible.last; ++i) {
      // A measured row is where the eye rests; estimates still move.
      if (entry_for(*this, row_keys[i]).measured) return RowAnchor{row_keys[i], padding_start + o[i]};
    }
  }
  // No visible row is measured, so the row at y serves as anchor, or none when y lies past the
  // last row.
  return row_at_offset(y);
}

void VirtualList::window(bool at_end, const KeySet* free_keys, float y) {
  if (at_end) free_keys = nullptr;
  std::uint64_t new_start = 0;
  std::uint64_t new_end = 0;
  float at = 0.0f;
  {
    const auto o = offsets();
    const Geometry g(*this, o);
    at = at_end ? g.max_offset() : std::fmin(y, g.max_offset());
    // `o` has already refreshed the offsets, so the nested read finds them current and does not
    // rewrite them while `o` is held.
    const RowRange overscan = overscan_rows(at);

    if (free_keys == nullptr) {
      new_start = overscan.first;
      new_end = overscan.last;
    } else {
      // Grow outward from the visible rows: built rows come for free, new
      // ones only up to half a viewport per side.
      const float budget = 0.5f * viewport_extent;
      const std::uint64_t vf = g.first_row_at(at);
      const std::uint64_t vl = g.n() == 0 ? 0 : g.rows_before(at + viewport_extent);
      const std::uint64_t s = std::max(vf, overscan.first);
      const std::uint64_t e = std::max(vl, s);
      const auto joins = [&](std::uint64_t i, float& spent) {
        if (free_keys->contains(row_keys[i])) return true;
        // Tested before the row's extent is added, so the row that crosses the budget still joins:
        // with a budget of 400 and new rows of 300, two join and the third is refused.
        if (!(spent < budget)) return false;
        spent += row_extents[i] + gap;
        return true;
      };
      new_start = s;
      float spent_up = 0.0f;
      while (new_start > overscan.first && joins(new_start - 1, spent_up)) --new_start;
      if (e >= overscan.last) {
        new_end = overscan.last;
      } else {
        new_end = e;
        float spent_down = 0.0f;
        while (new_end < overscan.last && joins(new_end, spent_down)) ++new_end;
      }
      new_end = std::max(new_end, new_start);
    }

    // Pinned rows near the window pull it over to them; distances are taken
    // from the unstretched window.
    const std::uint64_t start0 = new_start;
    const std::uint64_t end0 = new_end;
    const float reach = 2.0f * viewport_extent;
    for (const std::string& key : pinned_keys) {
      const auto it = rows.find(key);
      if (it == rows.end()) continue;
      const std::uint64_t p = it->second.index;
      // Comparing with `start0` rather than the growing start keeps one pinned row from bringing a
      // farther one into reach, so the order of the pins does not matter.
      if (p < start0 && g.top(start0) - g.top(p) <= reach) new_start = std::min(new_start, p);
      if (p >= end0 && g.bottom(p + 1) - g.bottom(end0) <= reach) new_end = std::max(new_end, p + 1);
    }
  }

  if (at_end) {
    anchor.reset();
    // While the view follows the end, keep the last rows built.
    new_start = new_end < 32 ? 0 : std::min(new_start, new_end - 32);
  } else {
    anchor = capture_anchor(at);
  }
  set_window(new_start, std::max(new_end, new_start));
}

void VirtualList::set_window(std::uint64_t new_start, std::uint64_t new_end) {
  new_end = std::max(new_start, new_end);
  const auto o = offsets();
  const Geometry g(*this, o);
  start = new_start;
  end = new_end;
  top_spacer = g.top(new_start);
  // Spacers include the gap next to the window. Three rows of 10 with a gap of 2 take 34; a window
  // of only the middle row leaves 12 on each side. An empty window is measured from `top` instead,
  // so the two spacers still add up to the whole extent.
  bottom_spacer = g.top(g.n()) - (new_end > new_start ? g.bottom(new_end) : g.top(new_start));
}

Surplus VirtualList::surplus_extent(bool at_end, float y) const {
  const auto o = offsets();
  const Geometry g(*this, o);
  if (at_end || g.n() == 0) return {};
  const float at = std::fmin(y, g.max_offset());
  const RowRange needed = overscan_rows(at);
  // Clamping to the window yields 0 when the needed rows start before it, and the whole window
  // when they start after it. For rows of 100 without gaps, a window of 2 to 10 and needed rows 4
  // to 8 (ends excluded) give 200 before and 200 after.
  const float before = std::fmax(0.0f, g.top(std::min(needed.first, end)) - g.top(std::min(needed.first, start)));
  const float after = std::fmax(0.0f, g.bottom(end) - g.bottom(std::min(std::max(start, needed.last), end)));
  return {before + after, before};
}

}  // namespace kelp::runtime::virtual_list
