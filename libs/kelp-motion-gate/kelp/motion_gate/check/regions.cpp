/*
 * Turns the colour of each picture cell into a series over the frames, scans the series for
 * defects and reports the defects as regions of touching cells. run drives it: cell_groups
 * collects the findings by frame and kind, silenced drops whole groups, unexcused_cells drops
 * single cells by their masks, and regions_of joins what is left. A region of one cell, or one
 * that an earlier element finding covers, is not reported. has_images must hold before anything
 * else, since the later steps dereference the picture of each frame, and the masks of a group must
 * exist before unexcused_cells looks them up.
 */
#include "kelp/motion_gate/check/regions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <string>
#include <unordered_map>

#include "kelp/motion_gate/check/format.h"
#include "kelp/motion_gate/check/painted_table.h"
#include "kelp/motion_gate/check/shared.h"
#include "kelp/motion_gate/record/raster.h"

namespace kelp::motion_gate::check::regions {
namespace {

using Item = std::pair<std::uint64_t, series::SeriesFinding>;
// (at, kind): groups in frame order, kinds bytewise within a frame.
using GroupKey = std::pair<std::uint64_t, std::string_view>;

// The frame must have a picture. The check on the cell count is what lets callers index cells with
// any cell number of the grid.
bool on_grid(const MotionRecording& rec, const Grid& grid, std::uint64_t frame) {
  const FrameRaster* r = rec.rasters[frame].get();
  return r->cols == grid.width && r->rows == grid.height && r->cells.size() == grid.width * grid.height;
}

// Cells are fixed point with 13 fractional bits, so a stored 8192 reads as 1.0. After the toe
// correction, a lightness difference of 0.08 becomes a distance of one unit along the first axis.
series::Value cell_value(const FrameRaster& r, std::uint64_t cell) {
  const std::array<std::int16_t, 3>& c = r.cells[cell];
  const float l = static_cast<float>(c[0]) * 0x1p-13f;
  const float lr = painted::toe(l);
  // Both colour axes are scaled by the same ratio as the lightness. Near black the ratio is set to
  // 0, which avoids dividing by zero.
  const float s = l > 0.0001f ? lr / l : 0.0f;
  return {lr / 0.08f, s * static_cast<float>(c[1]) * 0x1p-13f / 0.08f, s * static_cast<float>(c[2]) * 0x1p-13f / 0.08f,
          0, 0, 0};
}

// There may be more pictures than frames, but one null entry anywhere rejects the recording.
bool has_images(const MotionRecording& rec) {
  return !rec.rasters.empty() && rec.rasters.size() >= rec.frame_count &&
         std::ranges::all_of(rec.rasters, [](const auto& r) { return r != nullptr; });
}

// Whether the cell's colour steps by at least `bound` between two frames of the grid.
bool changes(const MotionRecording& rec, const Grid& grid, std::uint64_t cell, float bound) {
  for (std::uint64_t i = 1; i < rec.frame_count; ++i) {
    // This compares pointers, so frames that share one picture object are skipped without reading
    // a cell. A pair with either picture off the grid is skipped too, because the cell index could
    // lie past its end.
    if (rec.rasters[i] == rec.rasters[i - 1] || !on_grid(rec, grid, i) || !on_grid(rec, grid, i - 1)) continue;
    const FrameRaster& a = *rec.rasters[i - 1];
    const FrameRaster& b = *rec.rasters[i];
    if (a.cells[cell] == b.cells[cell]) continue;
    if (painted::distance(cell_value(a, cell), cell_value(b, cell)) >= bound) return true;
  }
  return false;
}

std::map<GroupKey, std::vector<Item>> cell_groups(const MotionRecording& rec, const Grid& grid,
                                                   const series::SeriesLimits& limits) {
  std::map<GroupKey, std::vector<Item>> groups;
  if (grid.width * grid.height == 0 || rec.frame_count < 2) return groups;
  // With a NaN as its first argument std::min would return NaN, each comparison with the bound
  // would be false and no cell would be scanned.
  const float bound = std::isnan(limits.snap) ? limits.flash : std::min(limits.snap, limits.flash);
  for (std::uint64_t c = 0; c < grid.width * grid.height; ++c) {
    // A cheap test before the full scan. A cell that drifts far, but in steps that each stay below
    // the bound, is not scanned.
    if (!changes(rec, grid, c, bound)) continue;
    const std::vector<series::SeriesSample> samples = cell_series(rec, grid, c);
    for (const series::SeriesFinding& f : series::scan(samples, limits, series::unit_weight))
      groups[{f.at, f.kind}].push_back({c, f});
  }
  return groups;
}

// A kick at frame 20 silences findings at 20 and 21, and a load at frame 20 those at 20 to 22.
// Since frames up to and including warmup_end are silenced, a group that passes has a frame of at
// least 1.
bool silenced(const MotionRecording& rec, std::string_view kind, std::uint64_t at) {
  if (at <= rec.warmup_end) return true;
  if (std::ranges::any_of(rec.kicks, [&](const Kick& k) { return k.frame + 1 == at || k.frame == at; })) return true;
  if (std::ranges::any_of(rec.load_frames, [&](std::uint64_t m) { return m <= at && at <= m + 2; })) return true;
  // Instant frames silence snaps alone. The list may be shorter than the recording, so the size is
  // checked first.
  return kind == "snap" && at < rec.instant.size() && rec.instant[at];
}

// The span runs from here to span_end and always contains the finding's own frame. A finding at 20
// that lasts from 13 to 22 spans 13 to 22; one that starts at 0 has its span start at 1.
std::uint64_t span_start(const series::SeriesFinding& f, std::uint64_t at) {
  return std::min(std::max<std::uint64_t>(f.from, 1), at);
}
std::uint64_t span_end(const series::SeriesFinding& f, std::uint64_t at) { return std::max(f.to, at); }

// Motion excuses every kind, an intent only its own. The changed bit is left out because
// unexcused_cells tests it at a single frame, not over the span.
std::uint8_t excuse_bits(std::string_view kind) {
  if (kind == "snap") return cell_bit::moving | cell_bit::intends_snap;
  if (kind == "flash") return cell_bit::moving | cell_bit::intends_flash;
  return cell_bit::moving | cell_bit::intends_changes_twice;
}

// Flood fill with an explicit stack over the four side neighbours; cells that meet at a corner
// stay apart. Cells are marked visited when pushed, so none enters a region twice.
std::vector<std::vector<std::uint64_t>> regions_of(const std::map<std::uint64_t, series::SeriesFinding>& cells,
                                                   const Grid& grid) {
  std::vector<std::vector<std::uint64_t>> out;
  std::unordered_set<std::uint64_t> visited;
  for (const auto& [start, finding] : cells) {
    if (!visited.insert(start).second) continue;
    std::vector<std::uint64_t> region{start}, stack{start};
    while (!stack.empty()) {
      const std::uint64_t c = stack.back();
      stack.pop_back();
      std::vector<std::uint64_t> next;
      // The column tests stop a region from wrapping around a row: in a grid 10 wide, cells 9 and
      // 10 are consecutive numbers but lie at opposite edges.
      if (c % grid.width != 0) next.push_back(c - 1);
      if (c % grid.width < grid.width - 1) next.push_back(c + 1);
      if (c >= grid.width) next.push_back(c - grid.width);
      if (c / grid.width + 1 < grid.height) next.push_back(c + grid.width);
      for (const std::uint64_t n : next)
        if (cells.contains(n) && visited.insert(n).second) region.push_back(n), stack.push_back(n);
    }
    out.push_back(std::move(region));
  }
  return out;
}

// The bounds are inclusive, hence the added 1. Cells 32 and 33 of a grid 10 wide have bounds 2, 3,
// 3, 3 and give a box at 24,36 of 24 by 12.
Box region_rect(const std::array<std::uint64_t, 4>& b) {
  return {.x = 12.0f * static_cast<float>(b[0]),
          .y = 12.0f * static_cast<float>(b[1]),
          .w = 12.0f * static_cast<float>(b[2] - b[0] + 1),
          .h = 12.0f * static_cast<float>(b[3] - b[1] + 1)};
}

// Boxes that are apart or share only an edge give 0, which covered does not count as overlap.
float intersection(const Box& a, const Box& b) {
  const float w = std::fmax(0.0f, std::fmin(a.x + a.w, b.x + b.w) - std::fmax(a.x, b.x));
  const float h = std::fmax(0.0f, std::fmin(a.y + a.h, b.y + b.h) - std::fmax(a.y, b.y));
  return w * h;
}

bool related(std::string_view region_kind, std::string_view kind) {
  static constexpr std::array<std::string_view, 9> snaps{"snap",     "fade-snap",   "pop-in",           "pop-out",
                                                         "cut-exit", "jump",        "offset-jump",      "appear-then-jump",
                                                         "text-swap"};
  if (region_kind == "snap") return std::ranges::find(snaps, kind) != snaps.end();
  if (region_kind == "flash") return kind == "flash" || kind == "flicker";
  return kind == "changes-twice" || kind == "stop-start";
}

// An element finding of a related kind covers the region when it lies within one frame of it, so
// 19 to 21 for a region at 20, and its element overlaps the box. The frame before is tried as
// well, because an element that has just gone has no sample at the frame itself.
bool covered(const MotionRecording& rec, std::span<const Finding> earlier, std::string_view kind, std::uint64_t at,
             const Box& rect) {
  return std::ranges::any_of(earlier, [&](const Finding& f) {
    if (!related(kind, f.kind) || f.frame + 1 < at || f.frame > at + 1) return false;
    return std::ranges::any_of(rec.tracks, [&](const ElementTrack& t) {
      // Findings carry only the short key, so every track with that key is tried.
      if (short_key(t.key) != f.subject) return false;
      const TrackSample* before = at >= 1 ? sample_at(t, at - 1) : nullptr;
      const TrackSample* now = sample_at(t, at);
      return (before && intersection(before->vis, rect) > 0) || (now && intersection(now->vis, rect) > 0);
    });
  });
}

// Picks the cell with the largest change, whose colours and frames then stand for the whole region
// in the finding. The region must not be empty.
std::uint64_t representative(std::span<const std::uint64_t> region,
                             const std::map<std::uint64_t, series::SeriesFinding>& cells) {
  std::uint64_t best = region[0];
  for (const std::uint64_t c : region) {
    const float size = cells.at(c).size, top = cells.at(best).size;
    // IEEE total order: a later cell of equal size wins.
    if (std::strong_order(size, top) >= 0) best = c;
  }
  return best;
}

std::string colour_text(const MotionRecording& rec, const Grid& grid, std::uint64_t frame, std::uint64_t cell) {
  // A picture of another grid has no colour for this cell.
  if (frame >= rec.rasters.size() || !on_grid(rec, grid, frame)) return "–";
  const std::array<float, 4> c = raster::cell_linear_rgb(*rec.rasters[frame], cell);
  return painted::value_text({.kind = painted::PaintedKind::painted, .fill = {c[0], c[1], c[2], c[3]}}, "fill");
}

// An element that has no sample on one side has appeared or gone, which counts as a change. The
// negated equalities make a NaN count as one too.
bool changed_at(const ElementTrack& track, std::uint64_t at) {
  const TrackSample* a = at >= 1 ? sample_at(track, at - 1) : nullptr;
  const TrackSample* b = sample_at(track, at);
  if (!a || !b) return true;
  for (std::size_t e = 0; e < 4; ++e)
    if (!(a->rect[e] == b->rect[e])) return true;
  return !(a->opacity == b->opacity) || painted_changed(track, at);
}

// Names the element most likely behind the change: the top one of the frame before if it changed,
// else the top one now if that changed. When neither changed, the earlier one is preferred, and
// with no element at all the subject is the window.
std::string element_text(const MotionRecording& rec, std::uint64_t at, const Box& rect) {
  const std::optional<std::size_t> before = at >= 1 ? top_element(rec.tracks, at - 1, rect) : std::nullopt;
  const std::optional<std::size_t> now = top_element(rec.tracks, at, rect);
  std::optional<std::size_t> chosen;
  if (before && changed_at(rec.tracks[*before], at)) chosen = before;
  else if (now && changed_at(rec.tracks[*now], at)) chosen = now;
  else chosen = before ? before : now;
  return (chosen ? short_key(rec.tracks[*chosen].key) : std::string("window")) + " (pixels)";
}

}  // namespace

// Keeps one slot for each frame, even the absent ones, so that a position in the series is also a
// frame number.
std::vector<series::SeriesSample> cell_series(const MotionRecording& rec, const Grid& grid, std::uint64_t cell) {
  std::vector<series::SeriesSample> out(rec.frame_count);
  for (std::uint64_t i = rec.warmup_end; i < rec.frame_count; ++i)
    if (on_grid(rec, grid, i)) out[i] = {.present = true, .value = cell_value(*rec.rasters[i], cell)};
  return out;
}

// Needs at least one cell and a width above 0. Cells 32, 33 and 43 at width 10 give 2, 3, 3, 4.
std::array<std::uint64_t, 4> region_bounds(std::span<const std::uint64_t> cells, std::uint64_t width) {
  std::array<std::uint64_t, 4> b{cells[0] % width, cells[0] / width, cells[0] % width, cells[0] / width};
  for (const std::uint64_t c : cells) {
    b[0] = std::min(b[0], c % width), b[1] = std::min(b[1], c / width);
    b[2] = std::max(b[2], c % width), b[3] = std::max(b[3], c / width);
  }
  return b;
}

std::optional<std::size_t> top_element(std::span<const ElementTrack> tracks, std::uint64_t frame, const Box& rect) {
  const float cx = rect.x + rect.w / 2, cy = rect.y + rect.h / 2;
  std::optional<std::size_t> top;
  std::uint32_t top_z = 0;
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    const std::optional<std::size_t> i = sample_index_at(tracks[t], frame);
    // A track can have fewer painted entries than samples; one without an entry here is passed
    // over.
    if (!i || *i >= tracks[t].painted.size()) continue;
    const painted::PaintedState p = painted::painted_state(tracks[t].painted[*i]);
    if (p.kind == painted::PaintedKind::absent) continue;
    const bool paints = p.kind == painted::PaintedKind::image || p.fill.a > 0.05f || p.border.a > 0.05f ||
                        p.text_color.a > 0.05f || p.shadow.a > 0.05f || p.gradient_from.a > 0.05f ||
                        p.outline.a > 0.05f;
    const TrackSample& s = tracks[t].samples[*i];
    const bool over = s.vis.x <= cx && cx <= s.vis.x + s.vis.w && s.vis.y <= cy && cy <= s.vis.y + s.vis.h;
    // Written as a negation so that a NaN opacity is rejected as well.
    if (!paints || !over || !(s.opacity > 0.02f)) continue;
    // On equal z the later track wins.
    if (!top || p.z >= top_z) top = t, top_z = p.z;
  }
  return top;
}

// Needs a mask for each frame of each item's span, as masks.at throws on a missing one. run builds
// them beforehand.
std::map<std::uint64_t, series::SeriesFinding> unexcused_cells(std::span<const Item> items, std::string_view kind,
                                                               std::uint64_t at,
                                                               const std::unordered_map<std::uint64_t, CellMask>& masks,
                                                               const MotionRecording& rec) {
  const std::uint8_t excuse = excuse_bits(kind);
  std::map<std::uint64_t, series::SeriesFinding> out;
  for (const auto& [c, f] : items) {
    // An element that changed at this very frame accounts for a snap or a second change, but not
    // for a flash.
    if (kind != "flash" && (masks.at(at).cells[c] & cell_bit::changed)) continue;
    bool excused = false;
    // One excused frame anywhere in the span is enough to drop the cell.
    for (std::uint64_t g = span_start(f, at); g <= span_end(f, at) && !excused; ++g)
      excused = (masks.at(g).cells[c] & excuse) != 0;
    if (excused) continue;
    if (kind == "changes-twice" &&
        std::ranges::any_of(rec.kicks, [&](const Kick& k) { return f.from <= k.frame && k.frame <= f.to; }))
      continue;
    // If a cell has two findings in the group, emplace keeps the first.
    out.emplace(c, f);
  }
  return out;
}

std::vector<Finding> run(const MotionRecording& rec, const std::unordered_set<std::size_t>& looping,
                         std::span<const Finding> earlier) {
  if (!has_images(rec)) return {};
  const Grid grid{.width = rec.rasters[0]->cols, .height = rec.rasters[0]->rows};
  const series::SeriesLimits limits = series::limits_for(rec.fps, 0.06f);
  std::unordered_map<std::uint64_t, CellMask> masks;
  std::vector<Finding> out;
  for (const auto& [key, items] : cell_groups(rec, grid, limits)) {
    const auto [at, kind] = key;
    if (silenced(rec, kind, at)) continue;
    // Masks are built on demand and kept across groups, so overlapping spans share them and a
    // silenced group costs none.
    for (const auto& [c, f] : items)
      for (std::uint64_t g = span_start(f, at); g <= span_end(f, at); ++g)
        if (!masks.contains(g)) masks.emplace(g, frame_mask(rec, looping, g, grid.width, grid.height));
    const std::map<std::uint64_t, series::SeriesFinding> cells = unexcused_cells(items, kind, at, masks, rec);
    for (const std::vector<std::uint64_t>& region : regions_of(cells, grid)) {
      if (region.size() < 2) continue;
      const Box rect = region_rect(region_bounds(region, grid.width));
      if (covered(rec, earlier, kind, at, rect)) continue;
      const std::uint64_t rep = representative(region, cells);
      const series::SeriesFinding& f = cells.at(rep);
      // A snap shows two colours, before and after. The other kinds show three, at the start, the
      // frame and the end of the span. Subtracting 1 cannot wrap, because silenced has dropped
      // frame 0.
      const std::string colours =
          kind == "snap" ? colour_text(rec, grid, at - 1, rep) + " → " + colour_text(rec, grid, at, rep)
                         : colour_text(rec, grid, f.from, rep) + " → " + colour_text(rec, grid, at, rep) + " → " +
                               colour_text(rec, grid, f.to, rep);
      out.push_back({.kind = kind,
                     .subject = element_text(rec, at, rect),
                     .frame = at,
                     .detail = std::to_string(region.size()) + " cells (" + fixed(rect.w, 0) + "×" + fixed(rect.h, 0) +
                               " pt at " + fixed(rect.x, 0) + "," + fixed(rect.y, 0) + ") " + colours +
                               " over frames " + std::to_string(f.from) + "–" + std::to_string(f.to)});
    }
  }
  return out;
}

}  // namespace kelp::motion_gate::check::regions
