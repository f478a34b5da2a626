/*
 * Builds the ffmpeg command line for a run's raw frames: the extension picks a codec, the codec
 * picks the output options, and these go between the input description and the output path.
 * Nothing is started here; the functions only compute values from their arguments.
 */
#include "kelp/tooling/record/video_args.h"

#include <charconv>
#include <filesystem>

#include "base/ascii.h"

namespace kelp::tooling::record {
namespace {

// The text after the last dot of the file name; none for a name whose only
// dot is its first character.
std::string extension_of(const std::string& path) {
  // Taking the file name first keeps a dot in a folder from counting: "dir.v2/out" has no
  // extension.
  const std::string name = std::filesystem::path(path).filename().string();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return "";
  return name.substr(dot + 1);
}

// The scale filter converts the RGB input with the BT.709 matrix to limited range, and the three
// colour options tag the stream to match, so a change to one needs the other.
std::vector<std::string> codec_arguments(VideoCodec codec) {
  const std::vector<std::string> bt709{"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"};
  std::vector<std::string> out;
  switch (codec) {
    case VideoCodec::h264:
      // yuv420p halves the chroma in both directions, so odd sides are padded up to even ones
      // first: 41x30 becomes 42x30.
      out = {"-c:v", "libx264", "-preset", "medium", "-crf", "18", "-vf",
             "pad=ceil(iw/2)*2:ceil(ih/2)*2,scale=out_color_matrix=bt709:out_range=tv,format=yuv420p"};
      out.insert(out.end(), bt709.begin(), bt709.end());
      out.insert(out.end(), {"-movflags", "+faststart"});
      return out;
    case VideoCodec::prores_4444:
      // This format keeps alpha and full-width chroma, so odd sizes need no padding.
      out = {"-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le",
             "-vf", "scale=out_color_matrix=bt709:out_range=tv", "-vendor", "apl0"};
      out.insert(out.end(), bt709.begin(), bt709.end());
      return out;
    case VideoCodec::vp9:
      // With libvpx-vp9 a bit rate of 0 makes -crf a constant quality rather than a bound on a
      // target rate.
      out = {"-c:v", "libvpx-vp9", "-crf", "30", "-b:v", "0", "-row-mt", "1", "-deadline", "good", "-cpu-used", "4",
             "-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2,scale=out_color_matrix=bt709:out_range=tv,format=yuv420p"};
      out.insert(out.end(), bt709.begin(), bt709.end());
      return out;
  }
  return out;
}

}  // namespace

std::expected<VideoCodec, std::string> video_codec(const std::string& path) {
  const std::string ext = extension_of(path);
  if (base::equals_ignoring_ascii_case(ext, "mp4")) return VideoCodec::h264;
  if (base::equals_ignoring_ascii_case(ext, "mov")) return VideoCodec::prores_4444;
  if (base::equals_ignoring_ascii_case(ext, "webm")) return VideoCodec::vp9;
  return std::unexpected("--video " + path + ": use a .mp4, .mov or .webm file");
}

std::string shortest_decimal(double value) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, end) : std::to_string(value);
}

std::vector<std::string> ffmpeg_arguments(VideoCodec codec, const std::string& path, std::uint32_t width,
                                          std::uint32_t height, double fps) {
  // ffmpeg applies options to the next file named, so the format, size and rate have to stand
  // before "-i"; the raw stream has no header to give them.
  std::vector<std::string> out{"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "rawvideo", "-pix_fmt",
                               "rgba", "-s", std::to_string(width) + "x" + std::to_string(height), "-r",
                               shortest_decimal(fps), "-i", "-"};
  const std::vector<std::string> codec_args = codec_arguments(codec);
  out.insert(out.end(), codec_args.begin(), codec_args.end());
  out.push_back(path.starts_with('-') ? "./" + path : path);
  return out;
}

}  // namespace kelp::tooling::record
