// What ffmpeg is asked to make of a run's frames: the codec by the file's
// extension, and a path that could be read as an option made plain.
#include "kelp/tooling/record/video_args.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelp::tooling::record {
namespace {

TEST(VideoArgs, TheExtensionPicksTheCodecWhateverItsCase) {
  const struct {
    const char* path;
    std::expected<VideoCodec, std::string> codec;
  } cases[] = {
      {"out.mp4", VideoCodec::h264},
      {"dir.v2/out.MP4", VideoCodec::h264},
      {"out.mov", VideoCodec::prores_4444},
      {"out.WebM", VideoCodec::vp9},
      {"out.mkv", std::unexpected("--video out.mkv: use a .mp4, .mov or .webm file")},
      {"out", std::unexpected("--video out: use a .mp4, .mov or .webm file")},
      {".webm", std::unexpected("--video .webm: use a .mp4, .mov or .webm file")},
  };
  for (const auto& c : cases) EXPECT_EQ(video_codec(c.path), c.codec) << c.path;
}

TEST(VideoArgs, RawFramesOfTheRunsSizeAndRateGoInAndThePathIsNeverAnOption) {
  const std::vector<std::string> args = ffmpeg_arguments(VideoCodec::h264, "-clip.mp4", 1280, 800, 29.97);
  const std::vector<std::string> head(args.begin(), args.begin() + 15);
  EXPECT_EQ(head, (std::vector<std::string>{"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "rawvideo",
                                            "-pix_fmt", "rgba", "-s", "1280x800", "-r", "29.97", "-i", "-"}));
  EXPECT_EQ(args.back(), "./-clip.mp4");
  EXPECT_THAT(args, ::testing::Contains("libx264"));
  EXPECT_EQ(ffmpeg_arguments(VideoCodec::prores_4444, "/tmp/-a.mov", 2, 2, 60).back(), "/tmp/-a.mov");
  EXPECT_EQ(shortest_decimal(60), "60");
}

}  // namespace
}  // namespace kelp::tooling::record
