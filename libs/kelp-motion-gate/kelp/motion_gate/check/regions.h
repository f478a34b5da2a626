#pragma once
// Colour defects of the composited window itself: cells of the recorded pictures whose colour
// snaps, flashes or changes twice where no element says it changed, joined into regions of
// touching cells.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kelp/motion_gate/check/cell_mask.h"
#include "kelp/motion_gate/check/series.h"
#include "kelp/motion_gate/defects.h"
#include "kelp/motion_gate/recording.h"

namespace kelp::motion_gate::check::regions {

// The grid all frames are read in: that of the first frame's picture.
struct Grid {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

// The cell's colour per frame; absent before the start frame and in a picture of another grid.
std::vector<series::SeriesSample> cell_series(const MotionRecording& rec, const Grid& grid, std::uint64_t cell);

// Least column, least row, greatest column, greatest row.
std::array<std::uint64_t, 4> region_bounds(std::span<const std::uint64_t> cells, std::uint64_t width);

// The topmost painting element over the rect's centre at the frame.
std::optional<std::size_t> top_element(std::span<const ElementTrack> tracks, std::uint64_t frame, const Box& rect);

// The cells of one group whose finding no mask excuses.
std::map<std::uint64_t, series::SeriesFinding> unexcused_cells(
    std::span<const std::pair<std::uint64_t, series::SeriesFinding>> items, std::string_view kind, std::uint64_t at,
    const std::unordered_map<std::uint64_t, CellMask>& masks, const MotionRecording& rec);

std::vector<Finding> run(const MotionRecording& rec, const std::unordered_set<std::size_t>& looping,
                         std::span<const Finding> earlier);

}  // namespace kelp::motion_gate::check::regions
