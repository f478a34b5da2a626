// talvo --playground in a headless run: a story is found by the last part of
// its name and drawn on the stage, and a name that matches no story ends the
// run with status 2 and the list of the stories there are.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/testing/temp_dir.h"
#include "kelp/pixels/testing/golden_image.h"
#include "main/testing/run_talvo.h"

namespace talvo::main::playground_launch {

using main::testing::ProcessResult;
using main::testing::run_talvo;

TEST(PlaygroundLaunch, ALeafNameOpensItsStoryAndAnUnknownNameEndsTheRun) {
  const base::testing::TempDir dir("playground");
  const std::string found = (dir.path() / "primary.png").string();
  const ProcessResult opened = run_talvo({"--snap", found, "--playground", "Primary", "--scale", "1"});
  ASSERT_EQ(opened.status, 0) << opened.err;
  const kelp::pixels::RgbaImage image = kelp::pixels::testing::read_png_or_fail(found);
  EXPECT_EQ(image.width, 1180u - 200 - 264 - 2) << "the snap takes the stage alone";
  const auto corner = kelp::pixels::testing::pixel_at(image, 0, 0);
  const auto middle = kelp::pixels::testing::pixel_at(image, image.width / 2, image.height / 2);
  EXPECT_NE(corner, middle) << "the button is drawn in the middle of the stage";

  const std::string missing = (dir.path() / "missing.png").string();
  const ProcessResult unknown = run_talvo({"--snap", missing, "--playground", "Nope"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_TRUE(unknown.err.starts_with("no story Nope in the playground; it has: Controls/Buttons/Primary, "))
      << unknown.err;
  EXPECT_NE(unknown.err.find(", Pages/Settings\n"), std::string::npos) << "the pages are stories too: " << unknown.err;
  EXPECT_FALSE(std::filesystem::exists(missing));

  const ProcessResult variant = run_talvo({"--snap", missing, "--playground", "Primary", "--variant", "2"});
  EXPECT_EQ(variant.status, 2);
  EXPECT_EQ(variant.err, "Controls/Buttons/Primary has no variants\n");
}

}  // namespace talvo::main::playground_launch
