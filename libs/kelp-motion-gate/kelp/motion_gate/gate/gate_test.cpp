/*
 * Tests the end of a gated run from its parts to the whole: the report's layout, the reading of
 * request values, then finish with real files in a temporary directory. Since finish reads its
 * requests from the environment, the tests set a variable just before the call and clear it
 * afterwards, so that later tests in the process don't inherit it.
 */
#include "kelp/motion_gate/gate/gate.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "base/testing/temp_dir.h"
#include "kelp/motion_gate/gate/report.h"
#include "kelp/motion_gate/gate/requests.h"
#include "kelp/motion_gate/record/raster.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/motion_gate/testing/synthetic.h"

namespace kelp::motion_gate::gate {
namespace {

std::string read(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The kind fills 16 columns and a space. The 50-letter subject and the six characters of @12345
// are wider than their columns, so they are kept whole with one space after them.
TEST(MotionGateReport, LinesAreAlignedAndLongValuesPushTheRestRight) {
  const std::vector<Finding> findings{
      {"jump", "app/card", 22, "y 100.0 → 140.0 (+40.0 pt) in one frame"},
      {"pop-in", std::string(50, 'k'), 12345, "d"},
  };
  EXPECT_EQ(report_text(findings),
            "jump             app/card                                     @22   y 100.0 → 140.0 (+40.0 pt) in one frame\n"
            "pop-in           " + std::string(50, 'k') + " @12345 d\n");
  EXPECT_EQ(report_text({}), "");
}

// The first field is the label and must equal the run's, here empty, so "other|list" and a value
// with no bar ask for nothing. A dump frame that can't be read, or that overflows 64 bits, falls
// back to its default, but a sheet has no use without its centre and is refused. Fields past the
// last known one are ignored.
TEST(MotionGateRequests, DumpAndSheetValuesAskForWhatTheirFieldsSay) {
  const struct {
    const char* value;
    std::optional<DumpRequest> want;
  } dumps[] = {
      {"|list", DumpRequest{.selector = "list"}},
      {"list", std::nullopt},
      {"other|list", std::nullopt},
      {"||+10|20", DumpRequest{.from = 10, .to = 20}},
      {"||ten|-3", DumpRequest{}},
      {"||+|99999999999999999999", DumpRequest{}},
  };
  for (const auto& d : dumps) EXPECT_EQ(dump_request(d.value, ""), d.want) << d.value;
  EXPECT_EQ(sheet_request("|12", ""), (SheetRequest{.centre = 12}));
  EXPECT_EQ(sheet_request("|12|row|x", ""), (SheetRequest{.centre = 12, .selector = "row"}));
  EXPECT_EQ(sheet_request("|twelve", ""), std::nullopt);
  EXPECT_EQ(sheet_request("12", ""), std::nullopt);
}

TEST(MotionGate, FindingsGoToTheReportAndADumpBesideIt) {
  const base::testing::TempDir dir("motion-gate-report");
  testing::Synthetic r(40);
  const std::size_t app = r.track("/app");
  r.still(app, 0, 40, {0, 0, 800, 800});
  const std::size_t card = r.track("/app/card", app);
  r.still(card, 0, 22, {20, 100, 120, 40});
  r.still(card, 22, 40, {20, 140, 120, 40});
  const std::string report = (dir.path() / "gate.txt").string();
  ::setenv("MOTION_GATE_DUMP", "|card|+21|23", 1);
  // The card rests at y 100 through frame 21 and at 140 from 22 on, a step of 40 against the jump
  // threshold of 2. The dump's end frame 23 is excluded, leaving 21 and 22.
  ASSERT_TRUE(finish(r.rec(), report));
  ::unsetenv("MOTION_GATE_DUMP");
  EXPECT_EQ(read(report), report_text(std::vector<Finding>{{"jump", "app/card", 22, "y 100.0 → 140.0 (+40.0 pt) in one frame"}}));
  const std::string dump = read(report + ".dump");
  EXPECT_EQ(dump, "/app/card\n"
                  "    21 [   20.0   100.0  120.0   40.0] vis [  20.0  100.0  120.0   40.0] op 1.000 sc 1.000 10000000\n"
                  "    22 [   20.0   140.0  120.0   40.0] vis [  20.0  140.0  120.0   40.0] op 1.000 sc 1.000 10000000\n");
  EXPECT_EQ(dump.find("/app\n"), std::string::npos) << dump;
}

TEST(MotionGate, NoFindingsLeaveAnEmptyReportAndAnUnwritablePathIsNamed) {
  const base::testing::TempDir dir("motion-gate-empty");
  const std::string report = (dir.path() / "gate.txt").string();
  // Text from before the run shows that an empty report overwrites the file and doesn't just leave
  // it alone.
  std::ofstream(report) << "an earlier report";
  testing::Synthetic r(10);
  ASSERT_TRUE(finish(r.rec(), report));
  EXPECT_TRUE(std::filesystem::exists(report));
  EXPECT_EQ(read(report), "");
  const std::string missing = (dir.path() / "no" / "gate.txt").string();
  EXPECT_EQ(finish(r.rec(), missing), std::unexpected(missing + ": No such file or directory"));
}

TEST(MotionGate, ASheetShowsTheNineFramesAroundItsCentreWithTheSelectedElementsOutlined) {
  const base::testing::TempDir dir("motion-gate-sheet");
  testing::Synthetic r(20, 60, {96, 48});
  const draw::Instance white{.rect = {0, 0, 12, 12}, .fill = {1, 1, 1, 1}, .clip = draw::CLIP_UNBOUNDED};
  const auto raster = std::make_shared<const FrameRaster>(check::raster::rasterize({&white, 1}, {}, 96, 48, 1));
  // All 20 frames share one picture, so the tiles can differ only in what the sheet itself draws.
  r.rec().rasters.assign(20, raster);
  r.still(r.track("/app/card"), 0, 20, {48, 24, 24, 12});
  const std::string report = (dir.path() / "gate.txt").string();
  ::setenv("MOTION_GATE_SHEET", "|12|card", 1);
  ASSERT_TRUE(finish(r.rec(), report));
  ::unsetenv("MOTION_GATE_SHEET");
  const pixels::RgbaImage sheet = pixels::testing::read_png_or_fail(report + ".sheet.png");
  // The file is an 8-bit RGB PNG: its header's bit depth and colour type (2, no alpha).
  std::ifstream file(report + ".sheet.png", std::ios::binary);
  // A PNG opens with 8 signature bytes and a 4-byte length, so the chunk name is at 12. Width and
  // height take 16 to 23, which puts the bit depth at 24 and the colour type at 25.
  std::array<char, 26> header{};
  file.read(header.data(), header.size());
  EXPECT_EQ(std::string_view(header.data() + 12, 4), "IHDR");
  EXPECT_EQ(header[24], 8);
  EXPECT_EQ(header[25], 2);
  // Frames 8 to 16, each 24 × 12 pixels with 6 pixels after it, and 4 pixels under the
  // pictures (the card has no painted colours to show as swatches).
  EXPECT_EQ(sheet.width, 9u * (24 + 6));
  EXPECT_EQ(sheet.height, 12u + 4);
  const std::array<std::uint8_t, 4> white_px{255, 255, 255, 255}, gap{16, 18, 22, 255}, mark{255, 210, 80, 255},
      black{0, 0, 0, 255}, red{255, 70, 70, 255};
  // Tiles are a quarter of the window's size, so the 12 pt white square covers 3 pixels and the
  // card covers x 12 to 17 and y 6 to 8. The outline is probed at two opposite corners and its
  // inside at (14, 7). Tile 4 is frame 12, the centre, which has the mark on its top row.
  for (std::uint32_t tile = 0; tile < 9; ++tile) {
    const std::uint32_t left = tile * 30;
    EXPECT_EQ(pixels::testing::pixel_at(sheet, left + 1, 0), tile == 4 ? mark : white_px) << tile;
    EXPECT_EQ(pixels::testing::pixel_at(sheet, left + 1, 1), white_px) << tile;
    EXPECT_EQ(pixels::testing::pixel_at(sheet, left + 5, 1), black) << tile;
    EXPECT_EQ(pixels::testing::pixel_at(sheet, left + 12, 6), red) << tile;
    EXPECT_EQ(pixels::testing::pixel_at(sheet, left + 17, 8), red) << tile;
    EXPECT_EQ(pixels::testing::pixel_at(sheet, left + 14, 7), black) << tile;
    EXPECT_EQ(pixels::testing::pixel_at(sheet, left + 25, 5), gap) << tile;
    EXPECT_EQ(pixels::testing::pixel_at(sheet, left + 5, 13), gap) << tile;
  }
  ::setenv("MOTION_GATE_SHEET", "|twelve", 1);
  // Removed first, so that the last check can't be met by the earlier sheet. An unreadable centre
  // is no error: finish succeeds and writes no image.
  std::filesystem::remove(report + ".sheet.png");
  ASSERT_TRUE(finish(r.rec(), report));
  ::unsetenv("MOTION_GATE_SHEET");
  EXPECT_FALSE(std::filesystem::exists(report + ".sheet.png"));
}

}  // namespace
}  // namespace kelp::motion_gate::gate
