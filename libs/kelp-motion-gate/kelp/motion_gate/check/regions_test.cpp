/*
 * Builds synthetic recordings, runs the whole check pass over them and compares complete findings,
 * down to the wording of the detail. Each case pairs a build function, which paints pictures and
 * may add tracks, with the findings it wants; an empty list means the change must be excused or
 * missed. The remaining tests call mark_rect, frame_mask and painted_changed directly, since the
 * region check rests on them to decide which cells are excused and which element is named.
 */
#include "kelp/motion_gate/check/regions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kelp/el/color.h"
#include "kelp/motion_gate/check/run.h"
#include "kelp/motion_gate/record/raster.h"
#include "kelp/motion_gate/testing/synthetic.h"

namespace kelp::motion_gate {
namespace check::regions {
namespace {

using testing::Synthetic;

// Long enough for quiet frames on both sides of the changes, which the cases place between frames
// 10 and 22.
constexpr std::uint64_t kFrames = 40;
constexpr std::uint64_t kCols = 10;  // a 120 × 120 pt window

// OKLab lightness × 8192 of a grey whose toe-corrected lightness is `lr`.
std::int16_t lightness(float lr) {
  // Inverts the toe correction, so a test can choose the lightness that is actually compared. For
  // 0.30 this is 0.1518 / 0.3864, about 0.3929, which is stored as 3218.
  const float l = (lr * lr + 0.206f * lr) / (1.1708738f * (lr + 0.03f));
  return static_cast<std::int16_t>(std::lround(l * 8192));
}

// At this scale 8192 is lightness 1, the same value that lightness(1) gives.
constexpr std::int16_t kBlack = 0, kWhite = 8192;

// Lightness of a cell by frame and cell index; each frame gets a picture of its own.
using Picture = std::function<std::int16_t(std::uint64_t frame, std::uint64_t cell)>;

// Pictures are square, with cols used for the rows as well, and grey, with both colour axes at 0.
// Every call makes a new object, so the check cannot skip a frame for sharing its picture with the
// one before.
std::shared_ptr<const FrameRaster> picture(std::uint64_t frame, std::uint64_t cols, const Picture& at) {
  auto r = std::make_shared<FrameRaster>(FrameRaster{.cells = {}, .cols = cols, .rows = cols});
  for (std::uint64_t c = 0; c < cols * cols; ++c) r->cells.push_back({at(frame, c), 0, 0});
  return r;
}

// Appends to the recording, so a case calls it once or pushes its own pictures instead.
void paint_window(Synthetic& r, const Picture& at) {
  for (std::uint64_t f = 0; f < kFrames; ++f) r.rec().rasters.push_back(picture(f, kCols, at));
}

// Cells that step from black to white at `frame`.
Picture snaps_at(std::vector<std::uint64_t> cells, std::uint64_t frame) {
  // Captures by value because the returned function outlives this call and its cell list.
  return [=](std::uint64_t f, std::uint64_t c) {
    return std::ranges::find(cells, c) != cells.end() && f >= frame ? kWhite : kBlack;
  };
}

// Goes through the same raster conversion as the check but spells out the hex digits itself, so
// the expected text tests the formatting independently.
std::string colour(std::int16_t l) {
  const FrameRaster one{.cells = {{l, 0, 0}}, .cols = 1, .rows = 1};
  const std::array<float, 4> c = raster::cell_linear_rgb(one, 0);
  const std::array<std::uint8_t, 4> b = el::to_srgb8({c[0], c[1], c[2], c[3]});
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "#";
  // Each byte gives its high digit, then its low one. With the alpha byte the text is # and eight
  // digits.
  for (const std::uint8_t v : b) out += {kHex[v >> 4], kHex[v & 15]};
  return out;
}

// Toe-corrected lightness 0.30, a change over frames 14..16, a rest, a second at 20..22. The
// middle step of each is large enough for the cell to be scanned at all, the outer ones keep
// it from being a snap.
float twice_lightness(std::uint64_t f) {
  // The values are 0.30 up to frame 13, then 0.324, 0.372 and 0.396, which holds through 19, then
  // 0.42, 0.468 and 0.492 from frame 22 on. In the units of the check the middle steps are 0.6 and
  // the outer ones 0.3.
  constexpr std::array<float, 3> steps{0.024f, 0.048f, 0.024f};
  float lr = 0.30f;
  for (std::uint64_t k = 0; k < 3; ++k) lr += (f >= 14 + k ? steps[k] : 0) + (f >= 20 + k ? steps[k] : 0);
  return lr;
}

// The name is also turned into the test's name, so it must stay distinct once punctuation has
// become underscores.
struct Case {
  std::string name;
  std::function<void(Synthetic&)> build;
  std::vector<Finding> want;
};

std::vector<Case> cases() {
  const std::string black_to_white = colour(kBlack) + " → " + colour(kWhite);
  // Columns 2 and 3 of row 3, which is the box at 24,36 of 24 by 12 in the expected text. Cell 43,
  // used in the corner case, is column 3 of row 4 and so touches 32 only diagonally.
  const Picture pair_snaps = snaps_at({32, 33}, 20);
  return {
      {"two touching cells that snap with no element there are the window's", [=](Synthetic& r) { paint_window(r, pair_snaps); },
       {{"snap", "window (pixels)", 20, "2 cells (24×12 pt at 24,36) " + black_to_white + " over frames 19–20"}}},
      {"one changed cell gives no finding", [](Synthetic& r) { paint_window(r, snaps_at({32}, 20)); }, {}},
      {"cells touching only at a corner give no finding",
       [](Synthetic& r) { paint_window(r, snaps_at({32, 43}, 20)); }, {}},
      {"a snap in the frame of an input is asked for",
       [=](Synthetic& r) {
         paint_window(r, pair_snaps);
         // A kick silences its own frame and the next one.
         r.kick(20);
       },
       {}},
      {"a snap at an instant frame is asked for",
       [=](Synthetic& r) {
         paint_window(r, pair_snaps);
         // The list is filled to full length first, so that entry 20 exists.
         r.rec().instant.assign(kFrames, false);
         r.rec().instant[20] = true;
       },
       {}},
      {"a snap under a moving element is excused",
       [=](Synthetic& r) {
         paint_window(r, pair_snaps);
         const std::size_t t = r.track("/app/spinner");
         // The box covers exactly the two cells that snap.
         r.still(t, 0, kFrames, {24, 36, 24, 12});
         for (TrackSample& s : r.rec().tracks[t].samples) s.flags |= sample_flag::animating;
       },
       {}},
      {"a snap under the help bubble as it shows is excused",
       [=](Synthetic& r) {
         paint_window(r, pair_snaps);
         r.rec().tooltips.resize(kFrames);
         // The bubble spans 30 to 40 across and 40 to 44 down, so it overlaps both cells only in
         // part. That has to be enough to excuse them whole.
         r.rec().tooltips[20] = Box{30, 40, 10, 4};
       },
       {}},
      {"a colour change inside an unchanged element is that element's",
       [=](Synthetic& r) {
         paint_window(r, pair_snaps);
         const std::size_t t = r.track("/app/card");
         r.still(t, 0, kFrames, {0, 0, 120, 120});
         // The element needs a visible fill to be found under the region. With the same paint in
         // each frame it makes no finding of its own, yet it still becomes the subject.
         for (std::uint64_t f = 0; f < kFrames; ++f) r.paint(t, f, {.fill = {0, 0, 0, 1}});
       },
       {{"snap", "app/card (pixels)", 20, "2 cells (24×12 pt at 24,36) " + black_to_white + " over frames 19–20"}}},
      {"findings of one frame read changes-twice, flash, snap",
       [](Synthetic& r) {
         // Three pairs of cells in separate rows give three regions at frame 20, so the order of
         // the findings depends on the kind alone.
         paint_window(r, [](std::uint64_t f, std::uint64_t c) -> std::int16_t {
           if (c == 0 || c == 1) return f >= 20 ? kWhite : kBlack;            // snaps
           if (c == 50 || c == 51) return f == 20 ? kWhite : kBlack;          // flashes
           if (c == 90 || c == 91) return lightness(twice_lightness(f));      // changes twice
           return kBlack;
         });
       },
       {{"changes-twice", "window (pixels)", 20,
         "2 cells (24×12 pt at 0,108) " + colour(lightness(0.30f)) + " → " + colour(lightness(twice_lightness(20))) +
             " → " + colour(lightness(twice_lightness(22))) + " over frames 13–22"},
        {"flash", "window (pixels)", 20,
         "2 cells (24×12 pt at 0,60) " + colour(kBlack) + " → " + colour(kWhite) + " → " + colour(kBlack) +
             " over frames 19–22"},
        {"snap", "window (pixels)", 20, "2 cells (24×12 pt at 0,0) " + black_to_white + " over frames 19–20"}}},
      {"pictures of another grid count as absent and are never read past their cells",
       [](Synthetic& r) {
         // The later pictures have 4 cells, so reading cell 32 from them would run past the end.
         for (std::uint64_t f = 0; f < kFrames; ++f)
           r.rec().rasters.push_back(f < 30 ? picture(f, kCols, snaps_at({32, 33}, 10))
                                            : picture(f, 2, [](std::uint64_t, std::uint64_t) { return kWhite; }));
       },
       {{"snap", "window (pixels)", 10,
         "2 cells (24×12 pt at 24,36) " + colour(kBlack) + " → " + colour(kWhite) + " over frames 9–10"}}},
      {"a smaller picture at the frame of a change hides it",
       [](Synthetic& r) {
         // Both pairs that include frame 20 are skipped, and the frames before and after are each
         // constant, so no step is ever seen. Cells 98 and 99 are the last of the grid, far beyond
         // the small picture.
         for (std::uint64_t f = 0; f < kFrames; ++f)
           r.rec().rasters.push_back(f == 20 ? picture(f, 2, [](std::uint64_t, std::uint64_t) { return kBlack; })
                                             : picture(f, kCols, snaps_at({98, 99}, 20)));
       },
       {}},
      {"a recording without a picture in every frame has no region findings",
       [=](Synthetic& r) {
         paint_window(r, pair_snaps);
         // One null picture makes the region check return nothing, although the snap at 20 is
         // intact.
         r.rec().rasters[5] = nullptr;
       },
       {}},
  };
}

class RegionChecks : public ::testing::TestWithParam<Case> {};

TEST_P(RegionChecks, FindWhatTheWindowShows) {
  const Case& c = GetParam();
  // The 120 pt sides match the 10 cells of 12 pt that kCols stands for.
  Synthetic r(kFrames, 60, {120, 120});
  c.build(r);
  // Calls the full pass rather than regions::run, so a case also fails if an element check adds a
  // finding.
  EXPECT_EQ(check::run(r.rec()), c.want);
}

// GoogleTest accepts only letters, digits and underscores here. The cast is needed because isalnum
// is undefined for negative char values, which the bytes of non-ASCII text can be.
std::string name_of(const ::testing::TestParamInfo<Case>& info) {
  std::string out;
  for (const char ch : info.param.name) out += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return out;
}

INSTANTIATE_TEST_SUITE_P(Regions, RegionChecks, ::testing::ValuesIn(cases()), name_of);

TEST(CellMask, RectsAreGrownAndSnappedOutwardToWholeCells) {
  struct Row {
    Box rect;
    float grow;
    std::vector<std::uint64_t> want;  // marked cells of a 4 × 3 grid
  };
  // In the row grown by 1, the box from 12 to 24 becomes 11 to 25 and so reaches into columns 0 to
  // 2 and rows 0 to 2.
  const std::vector<Row> rows{
      {{13, 0, 0, 20}, 0, {1, 5}},                       // no width still marks its column
      {{13, 13, 0, 0}, 12, {}},                          // no size marks nothing
      {{30, 20, 100, 100}, 0, {6, 7, 10, 11}},           // cut at the grid's edges
      {{-50, -50, 20, 20}, 0, {}},                       // wholly left of and above it
      {{12, 12, 12, 12}, 1, {0, 1, 2, 4, 5, 6, 8, 9, 10}},
      {{NAN, 0, 12, 12}, 0, {}},
  };
  for (const Row& r : rows) {
    CellMask mask{.width = 4, .height = 3, .cells = std::vector<std::uint8_t>(12, 0)};
    mark_rect(mask, r.rect, r.grow, cell_bit::changed);
    std::vector<std::uint64_t> got;
    for (std::uint64_t c = 0; c < 12; ++c)
      if (mask.cells[c] == cell_bit::changed) got.push_back(c);
    EXPECT_EQ(got, r.want) << r.rect.x << "," << r.rect.y << " " << r.rect.w << "×" << r.rect.h;
  }
}

TEST(CellMask, StepsThatMoveSmoothlyMarkMovingAndNewElementsMarkChanged) {
  struct Row {
    std::string name;
    std::vector<float> xs;  // x at frames 0..3; the mask is of frame 2
    bool moving;
  };
  // Frame 2 is judged by its own step, the middle one of three, against the steps around it: 10,
  // 0.2 and 4 pt.
  const std::vector<Row> rows{
      {"10 pt between steps of 1", {0, 1, 11, 12}, false},
      {"steps of 0.2", {0, 0.2f, 0.4f, 0.6f}, false},
      {"4 pt between steps of 1", {0, 1, 5, 6}, true},
  };
  for (const Row& row : rows) {
    Synthetic r(4, 60, {120, 120});
    const std::size_t t = r.track("/app/card");
    for (std::uint64_t f = 0; f < 4; ++f) r.put(t, f, {48 + row.xs[f], 48, 12, 12});
    const CellMask mask = frame_mask(r.rec(), {}, 2, kCols, kCols);
    // This cell spans 48 to 60 pt both ways. Even the largest offset at frame 2 puts the element
    // at 59, still on the cell, so a missing bit cannot come from the element having left.
    EXPECT_EQ((mask.cells[4 * kCols + 4] & cell_bit::moving) != 0, row.moving) << row.name;
  }
  Synthetic r(4, 60, {120, 120});
  const std::size_t t = r.track("/app/new");
  r.put(t, 2, {48, 48, 12, 12});
  // New at 2, gone at 3: both mark its rect; frame 1 knows nothing of it.
  EXPECT_TRUE(frame_mask(r.rec(), {}, 2, kCols, kCols).cells[4 * kCols + 4] & cell_bit::changed);
  EXPECT_TRUE(frame_mask(r.rec(), {}, 3, kCols, kCols).cells[4 * kCols + 4] & cell_bit::changed);
  EXPECT_FALSE(frame_mask(r.rec(), {}, 1, kCols, kCols).cells[4 * kCols + 4] & cell_bit::changed);
}

TEST(CellMask, IntentBitsExcuseTheirKinds) {
  struct Row {
    std::uint16_t intent;
    std::uint8_t want;
  };
  const std::vector<Row> rows{{0x10, cell_bit::intends_snap | cell_bit::intends_changes_twice},
                              {0x20, cell_bit::intends_snap},
                              {0x40, cell_bit::intends_flash}};
  for (const Row& row : rows) {
    Synthetic r(4, 60, {120, 120});
    const std::size_t t = r.track("/app/card");
    r.still(t, 0, 4, {48, 48, 12, 12});
    // The intent is set in all four frames, so the paint itself does not change.
    for (std::uint64_t f = 0; f < 4; ++f) r.paint(t, f, {.marker_flags = row.intent});
    // Tests for equality, so a still element must set neither the moving nor the changed bit.
    EXPECT_EQ(frame_mask(r.rec(), {}, 2, kCols, kCols).cells[4 * kCols + 4], row.want) << row.intent;
  }
}

TEST(PaintedChanged, ComparesTheLookButNotHoverOrPaintOrder) {
  struct Row {
    std::string name;
    paint_probe::PaintSample after;
    bool want;
  };
  // The region check uses this comparison to choose the element it names, so a difference in hover
  // or order alone must not make an element look changed.
  const paint_probe::PaintSample before{.fill = {0, 0, 0, 1}};
  const std::vector<Row> rows{
      {"the same", before, false},
      {"another fill", {.fill = {0, 0, 0.5f, 1}}, true},
      {"hover and order only", {.fill = {0, 0, 0, 1}, .hover = 1, .index = 9}, false},
      {"a new picture", {.pixels = std::pair{1ull, 2ull}, .fill = {0, 0, 0, 1}}, true},
      {"a NaN border", {.fill = {0, 0, 0, 1}, .border_width = NAN}, true},
  };
  for (const Row& row : rows) {
    Synthetic r(2);
    const std::size_t t = r.track("/app/card");
    r.still(t, 0, 2, {0, 0, 10, 10});
    r.paint(t, 0, before);
    r.paint(t, 1, row.after);
    EXPECT_EQ(painted_changed(r.rec().tracks[t], 1), row.want) << row.name;
  }
}

}  // namespace
}  // namespace check::regions
}  // namespace kelp::motion_gate
