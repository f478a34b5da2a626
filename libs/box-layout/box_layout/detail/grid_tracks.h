#pragma once
// Grid tracks: the track list written out, the track sizing algorithm of one axis, and
// the tracks' positions.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "box_layout/detail/grid_placement.h"
#include "box_layout/detail/resolve.h"

namespace box_layout::detail::grid {

struct Track {
  TrackSize fn;
  float base = 0;
  float limit = 0;
  bool collapsed = false;  // an empty auto-fit track
  float pos = 0;
  bool flexible() const { return fn.max.unit == Unit::Fraction; }
  float factor() const { return sane_factor(fn.max.value, 0); }
};

// How an item lines its baseline up with the others of its row.
enum class BaselineKind : std::uint8_t { None, First, Last };

struct GridItem {
  NodeId node;
  const Style* style;
  BoxModel b;
  TrackSpan col, row;  // indexes into the track vectors
  // Baseline alignment in its row; the shim is the room before (first) or after (last)
  // its margin box that lines it up.
  BaselineKind baseline = BaselineKind::None;
  float shim = 0;
  float baseline_offset = 0;  // first: margin top plus baseline; last: baseline to margin bottom
};

// The track list with repetitions written out; auto repetitions take as many tracks as
// fit in `space`.
struct ExpandedTracks {
  std::vector<Track> tracks;
  int repetitions = 1;  // of the auto repetition
};
ExpandedTracks expand_tracks(const std::vector<TrackEntry>& list, std::optional<float> space, float gap);

// `count` implicit tracks: the auto-track pattern repeated forwards after the explicit
// grid (which starts at `after_start`) and backwards before it (`before` tracks).
std::vector<Track> implicit_tracks(const std::vector<TrackSize>& pattern, int before, int after_start, int count);

// An item's outer min-content (min = true) or max-content contribution on one axis.
using Contribution = std::function<float(GridItem& item, bool min)>;

// The axis being sized.
struct SizingAxis {
  bool columns = true;
  float gap = 0;
  AvailableSpace avail;
  bool stretch_auto = false;  // auto tracks share the free space left at the end
};

// Sizes the tracks of one axis.
void size_tracks(std::vector<Track>& tracks, const SizingAxis& axis, std::vector<GridItem>& items,
                 const Contribution& contribution);

bool has_percent(const std::vector<Track>& tracks);

// The tracks' bases and the gaps between the tracks that are not collapsed.
float tracks_total(const std::vector<Track>& tracks, float gap);

// The size of the area a span covers, gaps included.
float area_size(const std::vector<Track>& tracks, TrackSpan span, float gap);

// Positions tracks from `start` with the content alignment's free-space distribution.
void position_tracks(std::vector<Track>& tracks, float gap, float start, float size, std::uint8_t keyword);

}  // namespace box_layout::detail::grid
