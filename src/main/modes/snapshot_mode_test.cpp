// A snapshot of the real application's window taken by `talvo --snap`: the
// headless run draws the same pixels as the window's own road draws for the
// same state once its motion has settled.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/testing/temp_dir.h"
#include "kelp/pixels/image_decode.h"
#include "main/testing/run_talvo.h"
#include "main/testing/window_frame.h"

namespace talvo::main {
namespace {

TEST(SnapshotMode, TheSnapshotHoldsThePixelsTheWindowDraws) {
  const base::testing::TempDir dir("talvo-snap");
  const testing::ProcessResult made =
      testing::run_talvo({"--snap", "main.png", "--scale", "1", "--at", "2", "--theme", "light"}, {}, dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  std::ifstream in(dir.path() / "main.png", std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto snap = kelp::pixels::decode(bytes, 1u << 14);
  ASSERT_TRUE(snap) << snap.error();
  const kelp::pixels::RgbaImage window = testing::window_frame();
  ASSERT_EQ(snap->width, window.width);
  ASSERT_EQ(snap->height, window.height);
  ASSERT_EQ(snap->pixels.size(), window.pixels.size());
  std::size_t off = 0;
  int worst = 0;
  for (std::size_t i = 0; i < window.pixels.size(); ++i) {
    const int d = std::abs(int{snap->pixels[i]} - int{window.pixels[i]});
    worst = std::max(worst, d);
    off += d > 2 ? 1 : 0;
  }
  EXPECT_EQ(off, 0u) << "largest difference " << worst << "/255";
}

}  // namespace
}  // namespace talvo::main
